/*
 * Runs the main window of the transfer program: it gathers the user's choices, opens the parallel
 * port and hands both to a transfer object. m_comm holds the port, time-out and handshake lines
 * between transfers, while Settings() adds what the controls show at that moment. Export, import
 * and conversion run inside the button handler, so the window is kept alive through the Idle()
 * callback and m_busy blocks closing meanwhile. The constructor ends by setting up the controls of
 * the first mode and opening the port, which the handlers need.
 */
#include "portutils/sporwyn/TransferDlg.h"

#include "kelvo/resources/PathBox.h"
#include "kelvo/resources/SvgIcon.h"
#include "kelvo/resources/TabOrder.h"
#include "kelvo/resources/TitleFit.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include "platform/Clock.h"
#include "portutils/sporwyn/CommSetupDlg.h"
#include "portutils/sporwyn/ConvertDlg.h"
#include "portutils/transfer/Transfer.h"

namespace sporwyn {

namespace {

// A string_view need not end in a zero byte, so the length is passed along.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), int(s.size())); }

// What each transfer mode enables, and the hint it shows.
struct ModeControls {
    // Whether the mode works on records; if not, the length, separator, append and strip controls
    // are disabled.
    bool records;
    bool trackBox;
    const char* hint;
};
// Indexed by the position in the mode list, so the rows must stay in the order of
// portio::kModeNames, with which the list is filled.
constexpr ModeControls kModeControls[7] = {
    {false, true, "Use Vostrel on the TI-99/4A"},
    {false, false, "Use Ambrin on the TI-99/4A"},
    {true, false, "Transfer data through PIO in (Extended) Basic"},
    {true, false, "Transfer data through PIO in (Extended) Basic"},
    {true, false, "Transfer data through PIO in (Extended) Basic"},
    {true, false, "Transfer data through PIO in (Extended) Basic"},
    {false, false, "Use Ambrin on the TI-99/4A"},
};

QCheckBox* Box(QWidget* parent, const char* name, const char* text) {
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

CTransferDlg::CTransferDlg(QWidget* parent) : QDialog(parent) {
    kelvo::OrderTabsWhenShown(this);
    setWindowTitle("Sporwyn");
    setWindowIcon(kelvo::ProgramIcon("sporwyn"));
    auto* lay = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel("PC file:", this));
    m_file = new QLineEdit(this);
    kelvo::ShowPathEnd(m_file);
    m_file->setObjectName("file");
    fileRow->addWidget(m_file);
    auto* browse = new QPushButton("Browse...", this);
    browse->setObjectName("browse");
    fileRow->addWidget(browse);
    lay->addLayout(fileRow);

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel("Transfer mode", this));
    m_mode = new QComboBox(this);
    m_mode->setObjectName("mode");
    for (auto m : portio::kModeNames) m_mode->addItem(Q(m));
    modeRow->addWidget(m_mode);
    m_trackFormat = Box(this, "trackFormat", "Add track format (PC99)");
    modeRow->addWidget(m_trackFormat);
    modeRow->addStretch();
    lay->addLayout(modeRow);

    auto* rec = new QGroupBox("Records", this);
    auto* rl = new QGridLayout(rec);
    rl->addWidget(new QLabel("Record length", rec), 0, 0);
    m_recLen = new QLineEdit("80", rec);
    m_recLen->setObjectName("recLen");
    rl->addWidget(m_recLen, 0, 1);
    rl->addWidget(new QLabel("Use separator:", rec), 0, 2);
    m_separator = new QComboBox(rec);
    m_separator->setObjectName("separator");
    m_separator->setEditable(true);
    m_separator->setCompleter(nullptr);
    for (auto s : portio::kSeparatorChoices) m_separator->addItem(Q(s));
    // The first item added to an empty list becomes the current one, so the text is cleared to
    // start with no separator.
    m_separator->setEditText("");
    rl->addWidget(m_separator, 0, 3);
    m_appendCr = Box(rec, "appendCr", "Append CR");
    m_appendLf = Box(rec, "appendLf", "Append LF");
    m_appendNull = Box(rec, "appendNull", "Append NULL");
    m_stripCr = Box(rec, "stripCr", "Strip CR");
    m_stripLf = Box(rec, "stripLf", "Strip LF");
    m_stripNull = Box(rec, "stripNull", "Strip NULL");
    m_strip0to31 = Box(rec, "strip0to31", "Strip 0-31");
    m_strip128to255 = Box(rec, "strip128to255", "Strip 128-255");
    rl->addWidget(m_appendCr, 1, 0);
    rl->addWidget(m_appendLf, 2, 0);
    rl->addWidget(m_appendNull, 3, 0);
    rl->addWidget(m_stripCr, 1, 1);
    rl->addWidget(m_stripLf, 2, 1);
    rl->addWidget(m_stripNull, 3, 1);
    rl->addWidget(m_strip0to31, 1, 2);
    rl->addWidget(m_strip128to255, 2, 2);
    lay->addWidget(rec);

    auto* buttons = new QHBoxLayout;
    m_import = new QPushButton("Import", this);
    m_import->setObjectName("import");
    m_export = new QPushButton("Export", this);
    m_export->setObjectName("export");
    m_setup = new QPushButton("Setup...", this);
    m_setup->setObjectName("setup");
    // No system menu to carry "About" here: it is a button beside the others.
    auto* about = new QPushButton("&About Sporwyn...", this);
    auto* close = new QPushButton("Close", this);
    for (auto* b : {m_import, m_export, m_setup, about, close}) buttons->addWidget(b);
    lay->addLayout(buttons);

    m_status = new QLabel(this);
    m_status->setObjectName("status");
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setMinimumHeight(24);
    lay->addWidget(m_status);
    m_access = new QLabel(this);
    m_access->setObjectName("access");
    m_access->setWordWrap(true);
    lay->addWidget(m_access);

    connect(browse, &QPushButton::clicked, this, [this] {
        QFileDialog dlg(this);
        // AnyFile also accepts a name that does not exist yet.
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setOption(QFileDialog::ReadOnly, false);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            m_file->setText(dlg.selectedFiles().first());
    });
    // Connected after the list has been filled, so the handler does not run while some controls
    // are still missing; the constructor calls it once at the end.
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { OnModeChanged(); });
    connect(m_trackFormat, &QCheckBox::clicked, this,
            [this] { m_export->setText(m_trackFormat->isChecked() ? "Convert" : "Export"); });
    connect(m_export, &QPushButton::clicked, this, [this] { OnExport(); });
    connect(m_import, &QPushButton::clicked, this, [this] { OnImport(); });
    connect(m_setup, &QPushButton::clicked, this, [this] { OnSetup(); });
    connect(about, &QPushButton::clicked, this, [this] {
        // The box QMessageBox::about makes, the program's icon beside the text, with room
        // for its title.
        QMessageBox box(QMessageBox::NoIcon, "About Sporwyn", "Sporwyn Version 1.0", QMessageBox::Ok, this);
        const QIcon icon = box.windowIcon();
        box.setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64))));
        kelvo::FitTitle(box);
        box.exec();
    });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });

    // Kept in a member as a function, so the question for the source can be replaced without
    // touching OnExport(). It returns false on Cancel and then leaves the source as it was.
    m_askSource = [this](QString& source) {
        CConvertDlg dlg(this);
        if (dlg.exec() != QDialog::Accepted) return false;
        source = dlg.Source();
        return true;
    };

    // The controls of the starting mode, so the dialog never shows a state that the
    // mode does not allow.
    OnModeChanged();
    OpenPort();
}

// Opens the base in m_comm and probes its ECR. A port with a problem is kept and used like any
// other; the label shows the problem in place of the description.
void CTransferDlg::OpenPort() {
    m_port = plat::OpenParallelPort(m_comm.m_port);
    portio::ProbeEcr(*m_port);
    const std::string problem = m_port->Problem();
    m_access->setText(Q(problem.empty() ? "Port: " + m_port->Describe() : problem));
}

void CTransferDlg::OnModeChanged() {
    // No selection is index -1, which is treated as mode 0 so that the table is not read out of
    // range.
    const int mode = std::clamp(m_mode->currentIndex(), 0, 6);
    const ModeControls& c = kModeControls[mode];
    for (QWidget* w : std::initializer_list<QWidget*>{m_appendCr, m_appendLf, m_appendNull, m_stripCr, m_stripLf,
                                                      m_stripNull, m_strip0to31, m_strip128to255, m_separator,
                                                      m_recLen})
        w->setEnabled(c.records);
    m_trackFormat->setEnabled(c.trackBox);
    // The box keeps its tick while it is disabled, so the mode has to be tested too. A tick made
    // in disk-dump mode must not turn the button into "Convert" in a record mode.
    m_export->setText(mode == portio::DiskDump && m_trackFormat->isChecked() ? "Convert" : "Export");
    SetStatus(c.hint);
}

// Starts from a copy of m_comm, so the port, time-out and handshake lines come from the last setup
// and the rest from the controls.
portio::CTransferSettings CTransferDlg::Settings() const {
    portio::CTransferSettings s = m_comm;
    s.m_file = m_file->text().toStdString();
    s.m_mode = m_mode->currentIndex();
    long len = -1;
    // A length that is not a number becomes -1, which keeps it apart from a typed value such as
    // 80.
    s.m_recLen = portio::ReadInteger(m_recLen->text().toStdString(), len) ? len : -1;
    s.m_separator = m_separator->currentText().toStdString();
    s.m_appendCr = m_appendCr->isChecked();
    s.m_appendLf = m_appendLf->isChecked();
    s.m_appendNull = m_appendNull->isChecked();
    s.m_stripCr = m_stripCr->isChecked();
    s.m_stripLf = m_stripLf->isChecked();
    s.m_stripNull = m_stripNull->isChecked();
    s.m_strip0to31 = m_strip0to31->isChecked();
    s.m_strip128to255 = m_strip128to255->isChecked();
    s.m_trackFormat = m_trackFormat->isChecked();
    return s;
}

void CTransferDlg::SetStatus(const QString& s) {
    m_status->setText(s);
    // Paints at once: during a transfer the handler has not returned to the event loop, and a
    // plain update would wait.
    m_status->repaint();
}

void CTransferDlg::Idle() {
    // The handshake polls; let the window paint now and then, but take no input until
    // the transfer is over, as the user cannot do anything meanwhile.
    const std::uint64_t now = plat::TheClock().SteadyUs();
    // At most one round of painting every 20 ms, so polling is not slowed down. After a paint at
    // 100,000 us, a call at 110,000 returns here and one at 120,000 paints.
    if (now - m_lastPaintUs < 20'000) return;
    m_lastPaintUs = now;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The settings are taken once at the start, so the transfer works on fixed values. The transfer
// object lives on the stack and uses the port by reference, so m_port must not be replaced before
// the handler returns.
void CTransferDlg::OnExport() {
    const portio::CTransferSettings s = Settings();
    portio::CTransfer t(*m_port, plat::TheClock(), s);
    t.onStatus = [this](const std::string& st) { SetStatus(Q(st)); };
    t.SetIdle([this] { Idle(); });
    m_busy = true;
    if (s.m_mode == portio::DiskDump && s.m_trackFormat) {
        QString source;
        // Cancel in the source question skips the conversion and leaves the status line as it is.
        if (m_askSource && m_askSource(source)) SetStatus(Q(t.Convert(source.toStdString())));
    } else {
        SetStatus(Q(t.Export()));
    }
    m_busy = false;
}

void CTransferDlg::OnImport() {
    const portio::CTransferSettings s = Settings();
    portio::CTransfer t(*m_port, plat::TheClock(), s);
    t.onStatus = [this](const std::string& st) { SetStatus(Q(st)); };
    t.SetIdle([this] { Idle(); });
    m_busy = true;
    // Import() returns when the transfer is over, and its result replaces the last progress text.
    SetStatus(Q(t.Import()));
    m_busy = false;
}

void CTransferDlg::OnSetup() {
    CCommSetupDlg dlg(this);
    dlg.Load(m_comm);
    if (dlg.exec() != QDialog::Accepted) return;
    // A copy, so that fields for which Store() finds no valid entry keep their present value.
    portio::CTransferSettings s = m_comm;
    dlg.Store(s);
    ApplySetup(s);
}

void CTransferDlg::ApplySetup(const portio::CTransferSettings& s) {
    // Compared before the next line overwrites the old base. A new base needs the port opened
    // again; with the same base the open port is kept and only its ECR is probed afresh. Just the
    // four communication values are taken over, as the others come from the controls in
    // Settings().
    const bool newBase = s.m_port != m_comm.m_port;
    m_comm.m_port = s.m_port;
    m_comm.m_timeout = s.m_timeout;
    m_comm.m_outMask = s.m_outMask;
    m_comm.m_inMask = s.m_inMask;
    if (newBase || !m_port)
        OpenPort();
    else
        portio::ProbeEcr(*m_port);
}

// The Close button, Escape and the window's own close button all end up here, so this one test
// covers them.
void CTransferDlg::reject() {
    // Closing the window in the middle of a transfer would pull the port from under it.
    if (m_busy) return;
    QDialog::reject();
}

}  // namespace sporwyn
