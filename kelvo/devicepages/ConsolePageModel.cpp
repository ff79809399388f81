/*
 * Maps the console's optional features, clock and GROM mode between the page's members and the
 * simulated console card. OnSetActive loads the members and decides which controls are usable; the
 * other handlers then write single changes back. A feature's address is looked up afresh on each
 * use and separately for each system, and -1 stands for no address there.
 */
#include "kelvo/devicepages/ConsolePageModel.h"

#include "kelvo/engine/DebuggerApp.h"
#include "kelvo/target/ConsoleCard.h"
#include "kelvo/target/RemoteSystem.h"
#include "kelvo/target/Simulator.h"

namespace {

// The CRU space ends at >1FFE; an address beyond it is no feature of the console's.
int InCruSpace(int address) { return address >= 0 && address <= 0x1FFE ? address : -1; }

}  // namespace

const CConsolePageModel::FeatureIds CConsolePageModel::kFeatures[featureCount] = {
    {1743, 1}, {1744, 2}, {1745, 3}, {1746, 4}, {1748, 5}, {1749, 6}, {1751, 7}};
// By list position, 1000 / MHz rounded to whole nanoseconds: 3.58 MHz gives 279 and 6 MHz gives
// 167. Keep the order of ClockSpeeds().
const int CConsolePageModel::kClockPeriods[6] = {333, 279, 250, 200, 167, 0};

const std::vector<std::string>& CConsolePageModel::ClockSpeeds() {
    static const std::vector<std::string> list = {"3 MHz", "3.58 MHz", "4 MHz", "5 MHz", "6 MHz", "3 or 4 MHz"};
    return list;
}

const std::vector<std::string>& CConsolePageModel::GromModes() {
    static const std::vector<std::string> list = {"All", "0 only", "None", "Off"};
    return list;
}

CConsolePageModel::CConsolePageModel(CDebuggerApp& app) : CCardPageModel(app, app.Simulator().m_console) {
    m_imageRows = 4;
    // The features have addresses of their own instead of lying in sequence from one card base, so
    // the common sixteen bits are not read.
    m_cruRows = false;
    for (int i = 2; i < 4; ++i) m_type[i] = -1;
}

CConsoleCard& CConsolePageModel::Console() const { return *Sim().m_console; }

int CConsolePageModel::SimAddress(Feature f) const {
    const CConsoleCard& c = Console();
    switch (f) {
    // The enum value serves as the index, so wait1 to wait4 must stay 0 to 3.
    case wait1: case wait2: case wait3: case wait4: return InCruSpace(c.m_waitStateAddress[f]);
    case secondPage: return InCruSpace(c.m_secondPageAddress);
    case nmi: return InCruSpace(c.m_nmiAddress);
    case highSpeed: return InCruSpace(c.m_highSpeedAddress);
    default: return -1;
    }
}

int CConsolePageModel::RemoteAddress(Feature f) const {
    // The real console's table is in the same order: wait states 1-4, EEPROM page, NMI,
    // high speed.
    return App().Remote() ? InCruSpace(Remote().m_switchCru[f]) : -1;
}

void CConsolePageModel::OnSetActive() {
    const bool sim = SimulationSelected(), remote = RemoteSelected();
    for (int f = 0; f < featureCount; ++f) {
        const auto feature = static_cast<Feature>(f);
        const bool simHas = sim && SimAddress(feature) >= 0;
        const bool remoteHas = remote && RemoteAddress(feature) >= 0;
        Show(kFeatures[f].box, sim);
        Enable(kFeatures[f].box, simHas || remoteHas);
        // Each place has two consecutive ids: "High speed" at place 7 has 1851 + 14 = 1865 for "0"
        // and 1866 for "1".
        for (int v = 0; v < 2; ++v) Enable(idForce + 2 * kFeatures[f].place + v, remoteHas);
        const int address = SimAddress(feature);
        m_feature[f] = address >= 0 && (Sim().ReadCru(address, 1, 1) & 1);
    }
    Enable(idClock, sim);
    Enable(idGroms, sim);
    CConsoleCard& c = Console();
    m_groms = c.m_gromSelection;
    // Must follow the loop, which would otherwise enable the box again by its address alone.
    if (c.m_nmiState == 0) Enable(kFeatures[nmi].box, false);
    m_clock = 5;
    for (int i = 0; i < 6; ++i)
        if (kClockPeriods[i] == c.m_clockPeriod) m_clock = i;
    m_shownClock = m_clock;
    // "High speed" chooses the speed only with "3 or 4 MHz".
    if (m_clock != 5) Enable(kFeatures[highSpeed].box, false);
    CCardPageModel::OnSetActive();
}

void CConsolePageModel::OnFeatureBox(Feature f) {
    if (f == nmi && Console().m_nmiState == 0) return;
    // Either address may be -1, which leaves that system unwritten while the other still gets the
    // bit.
    SetCruBitAt(m_feature[f], SimAddress(f), 1, RemoteAddress(f));
    if (f == secondPage) Console().m_eepromBank = m_feature[f] ? 1 : 0;
}

void CConsolePageModel::OnFeatureForce(Feature f, int value) { ForceCruBitAt(RemoteAddress(f), value); }

void CConsolePageModel::OnClockSpeed() {
    if (m_clock < 0 || m_clock > 5) return;
    // The period follows "High speed" only where the simulation can read that bit.
    if (m_clock == 5 && Console().m_highSpeedAddress >= 0x2000) {
        // Puts the last accepted choice back: with "4 MHz" shown, m_clock returns to 2 and the
        // period is written as 250 again.
        m_clock = m_shownClock;
        Enable(kFeatures[highSpeed].box, false);
    } else {
        Enable(kFeatures[highSpeed].box, m_clock == 5);
    }
    // The restored choice is still -1 if the page was never activated, and that must not index the
    // table.
    if (m_clock >= 0) Console().m_clockPeriod = kClockPeriods[m_clock];
    m_shownClock = m_clock;
}

void CConsolePageModel::OnGroms() {
    if (m_groms >= 0) Console().m_gromSelection = m_groms;
}
