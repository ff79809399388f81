// What a user meets first: the program icon, the toolbar's pictures with their tooltips,
// four windows in the default frame, and F1 and Help > Help Topics opening Kelvo's own
// pages; with screenshots of each for a person to look at.
#include "kelvo/engine/CommandTable.h"
#include "kelvo/resources/SvgIcon.h"
#include "kelvo/ui/AboutDlg.h"
#include "kelvo/windows/tests/qt/DemoKelvo.h"

#include <QDesktopServices>
#include <QTextBrowser>
#include <QToolBar>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QUrl>

#include <set>

namespace {

using namespace demo_kelvo;

fs::path Shot(const char* name) {
    const fs::path out = fs::path(SCREENSHOT_DIR) / name;
    fs::create_directories(out.parent_path());
    return out;
}

// Pixels of a picture that are not transparent.
int Painted(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

}  // namespace

// Takes the help pages the program opens instead of a browser.
class HelpCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

namespace {

class FirstStart : public WindowsOnDemo {
protected:
    FirstStart() { frameSize = QSize(900, 700); }
    void SetUp() override {
        WindowsOnDemo::SetUp();
        if (IsSkipped()) return;
        // The frame, shown at its default size, and its area are laid out before a window
        // is placed in it.
        for (int i = 0; i < 100 && !kelvo->Frame().Area()->isVisible(); ++i) QTest::qWait(5);
        QTest::qWait(20);
        QDesktopServices::setUrlHandler("file", &help, "open");
        app->m_helpFolder = HELP_DIR;
        QTest::qWait(10);
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("file");
        WindowsOnDemo::TearDown();
    }
    HelpCatcher help;
};

TEST_F(FirstStart, TheToolbarShowsPicturesWithTheCommandsAsTooltips) {
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(kelvo->Frame().windowIcon().isNull());
    EXPECT_GT(Painted(kelvo->Frame().windowIcon().pixmap(16, 16).toImage()), 60);
    int buttons = 0;
    for (int id : ToolbarButtons()) {
        if (!id) continue;
        SCOPED_TRACE(ToolbarText(id));
        QAction* a = kelvo->Frame().ToolAction(id);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(ToolbarText(id)));
        ASSERT_FALSE(a->icon().isNull());
        EXPECT_GT(Painted(a->icon().pixmap(16, 16).toImage()), 20) << "a picture, legible at 16 x 16";
        ++buttons;
    }
    EXPECT_EQ(buttons, 30);
    EXPECT_EQ(kelvo->Frame().ToolBar()->iconSize(), QSize(16, 16));
    // No two commands share a picture.
    std::set<QByteArray> faces;
    for (int id : ToolbarButtons())
        if (id) {
            const QImage face = kelvo->Frame().ToolAction(id)->icon().pixmap(16, 16).toImage();
            faces.insert(QByteArray(reinterpret_cast<const char*>(face.constBits()), face.sizeInBytes()));
        }
    EXPECT_EQ(faces.size(), 30u);
    // The About box carries the program icon.
    CAboutDlg about(&kelvo->Frame());
    bool iconShown = false;
    for (QLabel* l : about.findChildren<QLabel*>()) iconShown |= !l->pixmap().isNull();
    EXPECT_TRUE(iconShown);

    const fs::path out = Shot("kelvo-first-start.png");
    ASSERT_TRUE(kelvo->Frame().grab().save(QString::fromStdString(out.string())));
    const fs::path bar = Shot("kelvo-toolbar.png");
    ASSERT_TRUE(kelvo->Frame().ToolBar()->grab().scaled(kelvo->Frame().ToolBar()->size() * 2).save(
        QString::fromStdString(bar.string())));
}

TEST_F(FirstStart, FourWindowsOpenedFromTheMenuLieInsideTheDefaultFrame) {
    RunFrames(20);
    for (const char* type : {"Regs", "Assm", "Memory", "Screen"}) kelvo->Docs().OpenNew(kelvo->Docs().FindByType(type));
    app->UpdateAllDocuments(true);
    QTest::qWait(30);
    const QRect area = kelvo->Frame().Area()->viewport()->rect();
    for (QMdiSubWindow* w : kelvo->Frame().Area()->subWindowList())
        EXPECT_TRUE(area.contains(w->geometry())) << w->windowTitle().toStdString();
    const fs::path out = Shot("kelvo-default-four-windows.png");
    ASSERT_TRUE(kelvo->Frame().grab().save(QString::fromStdString(out.string())));
}

TEST_F(FirstStart, F1OnTheRegistersWindowAndHelpTopicsOpenKelvosOwnPages) {
    CRegView* regs = Open<CRegView>("Regs");
    ASSERT_TRUE(regs);
    kelvo->Frame().activateWindow();
    regs->Edit(CRegModel::tPc)->setFocus();
    QTest::keyClick(regs->Edit(CRegModel::tPc), Qt::Key_F1);
    ASSERT_EQ(help.urls.size(), 1u);
    const QString page = help.urls[0].toLocalFile();
    EXPECT_TRUE(page.endsWith("/RegistersWnd.htm")) << page.toStdString();
    EXPECT_TRUE(QFileInfo::exists(page));
    EXPECT_TRUE(prompt.asked.empty()) << "no \"Cannot open file\"";

    // The page as a browser shows it.
    QTextBrowser browser;
    browser.resize(700, 420);
    browser.setSource(help.urls[0]);
    browser.show();
    QTest::qWait(10);
    EXPECT_TRUE(browser.toPlainText().contains("Registers window"));
    ASSERT_TRUE(browser.grab().save(QString::fromStdString(Shot("kelvo-help-registers.png").string())));

    // Help > Help Topics opens the index, at once.
    kelvo->Frame().Action(cmd::HelpFinder)->trigger();
    ASSERT_EQ(help.urls.size(), 2u);
    EXPECT_TRUE(help.urls[1].toLocalFile().endsWith("/Kelvo.htm"));
}

// Every window type the program registers has its page, and the index links every page.
TEST_F(FirstStart, EveryWindowHasItsPageAndTheIndexLinksThemAll) {
    for (CDocTemplate* t : kelvo->Docs().Templates()) {
        const std::string page = CDebuggerApp::HelpPage(t->Strings().resourceId);
        EXPECT_TRUE(fs::exists(fs::path(HELP_DIR) / page.substr(1))) << t->TypeWord() << " " << page;
    }
    std::vector<std::uint8_t> index;
    ASSERT_TRUE(plat::ReadWholeFile(fs::path(HELP_DIR) / "Kelvo.htm", index));
    const std::string text(index.begin(), index.end());
    for (const auto& entry : fs::directory_iterator(HELP_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name == "Kelvo.htm") continue;
        EXPECT_NE(text.find("href=\"" + name + "\""), std::string::npos) << name;
        // A guide that no window or dialog stands for is reached from the index only.
        if (name == "RemoteRoad.htm") continue;
        bool known = false;
        for (int id = 0; id < 0x10000 && !known; ++id) known = CDebuggerApp::HelpPage(id) == "/" + name;
        EXPECT_TRUE(known) << name << " is a page the program asks for";
    }
    // And every page the program asks for is there, the device pages' too.
    for (int id = 0; id < 0x10000; ++id) {
        const std::string page = CDebuggerApp::HelpPage(id);
        if (page.size() > 1) {
            EXPECT_TRUE(fs::exists(fs::path(HELP_DIR) / page.substr(1))) << id << " " << page;
        }
    }
}

}  // namespace

#include "IconsAndHelpTest.moc"
