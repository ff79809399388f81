#pragma once
// "Custom monitor setup": the palette and geometry of one Screen window, changed while the
// window shows the result; Cancel puts back what was there when the dialog was opened.
#include "kelvo/windows/screen/ScreenModel.h"

#include <QDialog>

#include <array>

class CDebuggerApp;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvo {

class CScreenView;

class CMonitorDlg : public QDialog {
    Q_OBJECT
public:
    CMonitorDlg(CScreenView& view, CDebuggerApp& app);
    ~CMonitorDlg() override;

    // "Custom...": saves the view's palette and settings, shows the dialog, refreshes.
    void Open();
    void Refresh();

    // Field of colour k (1 to 15) and component.
    QLineEdit* ColourField(int k, CScreenModel::Component c) const { return m_rgb[k][c]; }
    QLabel* LumaLabel(int k) const { return m_luma[k]; }
    QLineEdit* SettingField(int index) const { return m_settings[index]; }
    QPushButton* StepButton(const QString& row, bool plus) const;

    void OnCancel();
    // Escape and the window's close button are "Cancel".
    void reject() override;

    enum Setting { sTop, sBottom, sLeft, sRight, sAspect, settingCount };

private:
    void Changed(bool geometry);
    void ColourLostFocus(int k, CScreenModel::Component c, std::string& text, const std::string& restore);
    void SettingLostFocus(int index, std::string& text, const std::string& restore);
    void ChooseColour(int k);

    CScreenView& m_view;
    CDebuggerApp& m_app;
    CScreenModel::Palette m_savedPalette{};
    std::array<int, 6> m_saved{};  // top, bottom, left, right, aspect, "Add 2 x 8"
    std::array<std::array<QLineEdit*, 3>, 16> m_rgb{};
    std::array<std::array<std::string, 3>, 16> m_rgbTexts{};
    std::array<QLabel*, 16> m_luma{};
    std::array<QPushButton*, 16> m_new{};
    std::array<QLineEdit*, settingCount> m_settings{};
    std::array<std::string, settingCount> m_settingTexts{};
    QComboBox* m_formula = nullptr;
    QCheckBox* m_add2x8 = nullptr;
    std::vector<std::pair<QString, std::pair<QPushButton*, QPushButton*>>> m_steps;
};

}  // namespace kelvo
