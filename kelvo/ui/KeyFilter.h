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
class CPioLink;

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
    // The remote link whose waits the filter guards: while one lasts no window gets the
    // mouse or a key (a command started then would run inside the wait, or its click be
    // delivered when the wait is over), and Escape or a left click ends it.
    void SetLink(std::function<CPioLink*()> link) { m_link = std::move(link); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Running() const { return m_running && m_running(); }
    CPioLink* Link() const { return m_link ? m_link() : nullptr; }
    // What a user input event does while the link waits; true when it is taken.
    bool DuringWait(CPioLink& link, QObject* watched, QEvent* event);

    plat::KeyTable& m_keys;
    std::function<bool()> m_running;
    std::function<CPioLink*()> m_link;
};

}  // namespace kelvo
