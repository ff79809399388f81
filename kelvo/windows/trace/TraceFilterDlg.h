#pragma once
// "Display filter": which line kinds a Trace window shows, their colours and, when
// reloading, the source.  In section mode (the "Filter..." command) the background colour
// and the source are not offered.
#include "kelvo/windows/trace/TraceModel.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kelvo {

struct TraceFilterData {
    enum Mode { Section = 0, Full = 1 };
    int mode = Full;
    std::uint16_t filter = kDefaultTraceFilter;
    TraceColours colours = DefaultTraceColours();
    int source = 0;  // 0 "Execution", 1 "Patches", 2 "File"
};

class CTraceFilterDlg : public QDialog {
    Q_OBJECT
public:
    CTraceFilterDlg(TraceFilterData& data, QWidget* parent = nullptr);

    // The row of a kind (TraceKinds() order); colour buttons by colour index.
    QCheckBox* KindBox(int kind) const { return m_boxes[static_cast<std::size_t>(kind)]; }
    QPushButton* ColourButton(int colour) const { return m_buttons[static_cast<std::size_t>(colour)]; }
    QLabel* BackgroundLabel() const { return m_backgroundLabel; }
    QComboBox* SourceCombo() const { return m_source; }
    const TraceColours& Colours() const { return m_colours; }

    void accept() override;

    // Asks for a colour (the system colour dialog by default; tests answer it).
    using ColourAsker = std::function<bool(QColor& colour, const TraceColours& customs, QWidget* parent)>;
    static void SetColourAsker(ColourAsker asker);
    // F1 and the Help button; the window installs the application's help.
    std::function<void()> m_onHelp;

private:
    void ChooseColour(int colour);
    void ShowSwatch(int colour);

    TraceFilterData& m_data;
    TraceColours m_colours;
    std::array<QCheckBox*, kTraceKinds> m_boxes{};
    std::array<QPushButton*, kTraceColours> m_buttons{};
    QLabel* m_backgroundLabel = nullptr;
    QComboBox* m_source = nullptr;
};

}  // namespace kelvo
