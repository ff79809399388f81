#pragma once
// The Console page: the console's four memory images and DIP switches, the simulated
// clock, the GROM mode and the optional CRU-controlled features (wait states 1-4, the
// EEPROM's second page, "Interrupts trigger NMI", "High speed").  Each feature answers at
// the address the CRU map gives it on each system; a feature without one (-1) cannot be
// switched there.
#include "kelvo/devicepages/CardPageModel.h"

#include <vector>

class CConsoleCard;

class CConsolePageModel : public CCardPageModel {
public:
    enum : int { idClock = 1742, idGroms = 1747 };
    enum Feature { wait1, wait2, wait3, wait4, secondPage, nmi, highSpeed, featureCount };
    struct FeatureIds {
        int box;
        int place;  // of its "0"/"1" pair
    };
    static const FeatureIds kFeatures[featureCount];
    static const std::vector<std::string>& ClockSpeeds();
    static const std::vector<std::string>& GromModes();
    // Nanoseconds per cycle of each clock speed; 0 lets "High speed" choose.
    static const int kClockPeriods[6];

    explicit CConsolePageModel(CDebuggerApp& app);

    void OnSetActive() override;
    void OnFeatureBox(Feature f);
    void OnFeatureForce(Feature f, int value);
    void OnClockSpeed();
    void OnGroms();

    CConsoleCard& Console() const;
    // The feature's CRU address in the simulation and on the real console; -1 when it has
    // none there (or one outside the CRU space).
    int SimAddress(Feature f) const;
    int RemoteAddress(Feature f) const;

    bool m_feature[featureCount] = {};
    int m_clock = -1;
    int m_groms = -1;

private:
    int m_shownClock = -1;
};
