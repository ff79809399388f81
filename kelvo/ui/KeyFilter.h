#pragma once
// Feeds the program's key table from every key and mouse button event of the
// application: the run loops read Escape and the left button there, the simulated
// keyboard the rest.  While a run goes on, the Escape key and the left button are the
// run's own: they stop it and reach no window.  It also gives each of our dialogs, when it
// first shows, the tab order of its layout.
#include <QObject>

#include <functional>

namespace plat {
class KeyTable;
}

namespace kelvo {

class CKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit CKeyFilter(plat::KeyTable& keys, QObject* parent = nullptr)
        : QObject(parent), m_keys(keys) {}
    // The PC's virtual-key code of a Qt key, 0 when it has none.
    static int VirtualKey(int qtKey);
    // Asked at each Escape and left-button event: true while a run goes on.
    void SetRunning(std::function<bool()> running) { m_running = std::move(running); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Running() const { return m_running && m_running(); }

    plat::KeyTable& m_keys;
    std::function<bool()> m_running;
};

}  // namespace kelvo
