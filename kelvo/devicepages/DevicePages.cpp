#include "kelvo/devicepages/DevicePages.h"

#include "kelvo/devicepages/ConsolePage.h"
#include "kelvo/devicepages/AmsPage.h"
#include "kelvo/devicepages/CruPage.h"
#include "kelvo/devicepages/IdePage.h"
#include "kelvo/devicepages/KartePage.h"
#include "kelvo/devicepages/Mem32kPage.h"
#include "kelvo/devicepages/PcodePage.h"
#include "kelvo/devicepages/RamdiskPage.h"
#include "kelvo/devicepages/Rs232Page.h"
#include "kelvo/devicepages/Tms9901Page.h"
#include "kelvo/devicepages/UsbdcPage.h"
#include "kelvo/devicepages/UsbsmPage.h"
#include "kelvo/devicepages/VdpPage.h"
#include "kelvo/devicepages/WidgetPage.h"
#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/Simulator.h"
#include "kelvo/target/UsbsmCard.h"
#include "kelvo/ui/PropertySheet.h"
#include "kelvo/windows/common/InformationWindows.h"
#include "kelvo/windows/memory/MemView.h"

#include <functional>

namespace kelvo {

namespace {

// A page of the sheet: its tab title, the roster slot of its device (-1: the
// application's own page) and its maker (empty: the page is not built yet, and its tab
// is left out until it is).
struct PageEntry {
    const char* title;
    int slot;
    std::function<CCardPage*(CDebuggerApp&)> make;
    // Where the page lives when not in the slot's card itself (a chip of the card).
    CCard* (*home)(CCard& card) = nullptr;
};

CCard* UsbDcChip(CCard& card) { return &static_cast<CUsbsmCard&>(card).m_usbDc; }

template <class Page>
CCardPage* Make(CDebuggerApp& app) {
    return new Page(app);
}

const PageEntry kPages[] = {
    {"CRU", -1, Make<CCruPage>},
    {"VDP", CSimulator::slotVdp, Make<CVdpPage>},
    {"9901", CSimulator::slotTms9901, Make<C9901Page>},
    {"Console", CSimulator::slotConsole, Make<CConsolePage>},
    {"Widget", CSimulator::slotCartridge, Make<CWidgetPage>},
    {"32K", CSimulator::slotMem32k, Make<CMem32kPage>},
    {"SAMS", CSimulator::slotSams, Make<CAmsPage>},
    {"IDE", CSimulator::slotIde, Make<CIdePage>},
    {"USB-SM", CSimulator::slotUsbsm, Make<CUsbsmPage>},
    // The USB device controller is a chip of the USB-SM card: its page finds its owner
    // when it is built.
    {"USB DC", CSimulator::slotUsbsm, Make<CUsbdcPage>, UsbDcChip},
    {"RS232", CSimulator::slotRs232, Make<CRS232Page>},
    {"Ramdisk", CSimulator::slotRamdisk, Make<CHorizonPage>},
    {"p-code", CSimulator::slotPcode, Make<CpCodePage>},
    {"GramKarte", CSimulator::slotKarte, Make<CKartePage>},
};

}  // namespace

void RegisterDevicePages(CPropertySheet& sheet, CDebuggerApp& app) {
    CSimulator& sim = app.Simulator();
    for (const PageEntry& e : kPages) {
        if (!e.make) continue;
        CCard* card = e.slot >= 0 ? sim.m_devices[static_cast<std::size_t>(e.slot)].get() : nullptr;
        if (e.slot >= 0 && !card) continue;
        CCardPage* page = e.make(app);
        if (auto* usbdc = dynamic_cast<CUsbdcPage*>(page)) {
            // An endpoint's buffer: the USB-SM card's memory at >5000 with the page >5000 + k.
            usbdc->m_view = [&sheet](int endpoint) {
                if (!sheet.m_docs) return;
                if (CMemView* memory = MemoryWindowToShow(*sheet.m_docs))
                    memory->ShowMemory(0, 0, 0x5000, 3, 0x5000 + endpoint);
            };
        }
        if (card) (e.home ? e.home(*card) : card)->m_pPage.reset(page);
        else app.m_pCruPage.reset(page);
        sheet.AddPage(page, e.title);
    }
}

}  // namespace kelvo
