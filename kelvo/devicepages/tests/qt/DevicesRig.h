#pragma once
// Kelvo on a copy of the demo folder with the "Devices" sheet and its pages, and a probe
// window that counts how often the windows are told to follow.
#include "kelvo/devicepages/CardPage.h"
#include "kelvo/devicepages/DevicePages.h"
#include "kelvo/engine/CommandIds.h"
#include "kelvo/ui/DocManager.h"
#include "kelvo/ui/DocTemplate.h"
#include "kelvo/ui/Document.h"
#include "kelvo/ui/KelvoShell.h"
#include "kelvo/ui/PropertySheet.h"
#include "kelvo/ui/View.h"
#include "kelvo/windows/tests/qt/DemoKelvoRig.h"

#include <QAbstractButton>
#include <QTabWidget>
#include <QTest>

class ProbeView : public kelvo::CView {
public:
    void OnUpdate() override { ++updates; }
    int updates = 0;
};

class DevicesOnDemo : public DemoKelvoRig {
protected:
    void SetUp() override {
        DemoKelvoRig::SetUp();
        if (kelvo) kelvo->Frame().resize(1000, 700);
    }
    void Register(kelvo::CKelvoApplication& k) override {
        k.m_registerWindows = [](kelvo::CDocManager& docs, CDebuggerApp& a) {
            kelvo::RegisterInformationWindows(docs, a);
            kelvo::CTemplateStrings probe;
            probe.typeWord = probe.newName = "Probe";
            probe.extension = ".probe";
            docs.AddTemplate(std::make_unique<kelvo::CDocTemplate>(
                probe, [] { return std::make_unique<kelvo::CDocument>(); }, [] { return new ProbeView; }));
        };
        k.m_registerDevicePages = kelvo::RegisterDevicePages;
    }
    ProbeView* OpenProbe() {
        kelvo::CDocument* d = kelvo->Docs().OpenNew(kelvo->Docs().FindByType("Probe"));
        return d ? dynamic_cast<ProbeView*>(d->FirstView()) : nullptr;
    }
    kelvo::CPropertySheet& Sheet() { return kelvo->DevicesSheet(); }
    // Opens the sheet through Setup > "Devices..." and shows the page of that title.
    kelvo::CCardPage* ShowPage(const QString& title) {
        kelvo->Frame().RunCommand(cmd::Devices);
        auto* tabs = Sheet().findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == title) {
                tabs->setCurrentIndex(i);
                QTest::qWait(10);
                return dynamic_cast<kelvo::CCardPage*>(tabs->widget(i));
            }
        return nullptr;
    }
    // A click on a box's indicator: a box takes clicks on its indicator and text only.
    static void Click(QAbstractButton* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
    static void LoseFocus(QWidget* w) {
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(w, &out);
    }
    // Writes build/screenshots/devices-<name>.png of w as it shows now.
    void Screenshot(QWidget* w, const std::string& name) {
        QTest::qWait(20);
        const std::filesystem::path out = std::filesystem::path(SCREENSHOT_DIR) / ("devices-" + name + ".png");
        std::filesystem::create_directories(out.parent_path());
        ASSERT_TRUE(w->grab().toImage().save(QString::fromStdString(out.string())));
    }
};
