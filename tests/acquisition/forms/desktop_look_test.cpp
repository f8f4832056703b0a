// vk7r's windows at the larger application fonts of usual desktops (11 and 13 points): no
// caption, value or line is cut, also the input's line with a device named as ALSA names it.
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "common/clock.h"
#include "common/cp1251.h"
#include "platform/scripted_dialogs.h"
#include "platform/simulated_box.h"
#include "tests/acquisition/forms/acquisition_windows.h"
#include "tests/support/cut_texts.h"
#include "tests/support/desktop_look.h"
#include "tests/support/temp_dir.h"

namespace vk7 {
namespace {

// The simulated box, opened as a sound card of a lab's PC is: a long name and a conversion.
class NamedCard : public SimulatedBox {
public:
    std::string openedHow() const override {
        return RU("Вход hw:CARD=PCH,DEV=0 (HDA Intel PCH, ALC887-VD Analog): 44100 Гц, через преобразование ALSA");
    }
};

void expectNothingCut(const QWidget* window, const std::string& step) {
    for (const test::CutText& c : test::cutTexts(window))
        ADD_FAILURE() << step << ": " << c.where << " \"" << c.text << "\" needs " << c.needs << " px, has " << c.has;
}

TEST(AcquisitionDesktopLook, AtLargerDesktopFontsNoTextIsCut) {
    test::TempDir dir;
    test::copyInstallation(fs::path(VK7_SOURCE_DIR) / "install", dir.path());
    test::DesktopLook look;
    for (int points : {11, 12, 13}) {
        const std::string size = std::to_string(points) + " pt";
        look.pointSize(points);
        NamedCard box;
        ScriptedDialogs dialogs;
        FixedClock clock{LocalDateTime{2024, 5, 6, 14, 5, 0}};
        test::AcquisitionWindows windows;
        windows.open(dir.path(), box, dialogs, clock);
        // The diagnostics: the values in ADC units, the noise, the frequency and the input's line.
        test::typeKey(windows.form.get(), Qt::Key_F12);
        QApplication::processEvents();
        ASSERT_TRUE(windows.form->InputLabel->isVisible()) << size;
        ASSERT_FALSE(windows.form->InputLabel->text().isEmpty()) << size;
        expectNothingCut(windows.form.get(), size + " main window");
        // The list over the column row: the longest entry of the installed dictionary.
        windows.form->StGr1->setCurrentCell(4, 1);
        emit windows.form->StGr1->cellClicked(4, 1);
        ASSERT_TRUE(windows.form->ComboBox3->isVisible()) << size;
        expectNothingCut(windows.form.get(), size + " regime list");
        test::typeKey(windows.form->ComboBox3->lineEdit(), Qt::Key_Escape);
        for (QWidget* w : {static_cast<QWidget*>(windows.form2.get()), static_cast<QWidget*>(windows.form3.get()),
                           static_cast<QWidget*>(windows.form4.get())}) {
            w->show();
            QApplication::processEvents();
            expectNothingCut(w, size);
            w->hide();
        }
        EXPECT_TRUE(windows.close()) << size;
        EXPECT_TRUE(dialogs.unexpected().empty()) << size;
    }
}

}  // namespace
}  // namespace vk7
