#pragma once
// Feeds the program's key table from every key and mouse button event of the
// application: the run loops read Escape and the left button there, the simulated
// keyboard the rest.
#include <QObject>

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    plat::KeyTable& m_keys;
};

}  // namespace kelvo
