/*
 * Tests the widget factories used to build the shell's windows. The factories checked here throw
 * std::invalid_argument naming themselves when the name is empty, and otherwise build a widget
 * with that object name and text, fixed at the given size. A tooltip is set only when one is
 * given, and a push button's callback runs on its click. Further tests cover a vertical label's
 * text offsets, operations attached to one widget, and the compiled image paths.
 */
#include "shell/widget_factories.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/custom_widgets.h"

namespace tarvic {
namespace {

// Leaves the tooltip unset, so a test can check that a factory then sets none.
widget_options sized(const QString& name, const QString& text, int width, int height) {
    widget_options options;
    options.name = name;
    options.text = text;
    options.width = width;
    options.height = height;
    return options;
}

TEST(WidgetFactories, EveryFactoryRefusesToBuildWithoutAName) {
    const widget_options unnamed = sized("", "Vin", 40, 20);
    const std::vector<std::pair<std::string, std::function<void()>>> factories = {
        {"Widget_Layer", [&] { Widget_Layer(unnamed); }},
        {"Widget_Label", [&] { Widget_Label(unnamed); }},
        {"Widget_VLabel", [&] { Widget_VLabel(unnamed); }},
        {"Widget_TextEdit", [&] { Widget_TextEdit(unnamed); }},
        {"Widget_LCD", [&] { Widget_LCD(unnamed, 4); }},
        {"Widget_PushButton", [&] { Widget_PushButton(unnamed, {}); }},
        {"Widget_GroupBox", [&] { Widget_GroupBox(unnamed); }},
        {"Widget_Frame", [&] { Widget_Frame(unnamed, 1, 0, QFrame::Box, QFrame::Plain); }},
    };
    // Every factory must throw; one that returns is reported by name.
    for (const auto& [factory, build] : factories) {
        try {
            build();
            ADD_FAILURE() << factory << " built without a name";
        } catch (const std::invalid_argument& refused) {
            // The message is the factory's name and a fixed suffix, e.g. "Widget_LCD - 'Name'
            // should be declared...!".
            EXPECT_EQ(refused.what(), factory + " - 'Name' should be declared...!");
        }
    }
}

TEST(WidgetFactories, BuildsFixedSizeNamedWidgetsAndSetsOnlyGivenTooltips) {
    std::unique_ptr<QLabel> label(Widget_Label(sized("label_vin", "VIN", 80, 20)));
    EXPECT_EQ(label->objectName(), "label_vin");
    EXPECT_EQ(label->text(), "VIN");
    // Equal minimum and maximum sizes mean the label is fixed at 80 x 20.
    EXPECT_EQ(label->minimumSize(), QSize(80, 20));
    EXPECT_EQ(label->maximumSize(), QSize(80, 20));
    EXPECT_TRUE(label->toolTip().isEmpty());

    int clicks = 0;
    widget_options clear = sized("clr", "CLR", 30, 20);
    clear.tooltip = "Clear";
    std::unique_ptr<QPushButton> button(Widget_PushButton(clear, [&] { ++clicks; }));
    button->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->toolTip(), "Clear");
}

TEST(WidgetFactories, AVerticalLabelPlacesOnlyChargerOffInset) {
    const VLabel off("CHARGER OFF", 30, 120, QFont());
    // Only the text "CHARGER OFF" is inset (15 and 10); any other text, such as "T1", gets 0 and
    // 0.
    EXPECT_EQ(off.text_offset(), 15);
    EXPECT_EQ(off.baseline_offset(), 10);
    const VLabel other("T1", 30, 120, QFont());
    EXPECT_EQ(other.text_offset(), 0);
    EXPECT_EQ(other.baseline_offset(), 0);
}

TEST(WidgetFactories, AnAttachedOperationBelongsToItsWidgetAlone) {
    QLabel first;
    QLabel second;
    add_method(first).reset = [] {};
    EXPECT_TRUE(binding_of(first)->reset);
    // A second add_method on the same widget returns the binding already attached, not a new one.
    EXPECT_EQ(&add_method(first), binding_of(first));
    EXPECT_EQ(binding_of(second), nullptr);
}

TEST(WidgetFactories, EveryImagePathNamesACompiledImage) {
    for (const QString& path :
         {gl_image_NVQ_SmallLogo, gl_image_OrvaneInc, gl_image_needle_notification,
          gl_image_needle_threshold_high, gl_image_needle_threshold_low,
          gl_image_needle_threshold_H, gl_image_needle_threshold_L}) {
        // A null image means no compiled resource has that path.
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
    EXPECT_EQ(get_resource_path("images/OrvaneInc.png"), gl_image_OrvaneInc);
}

}  // namespace
}  // namespace tarvic
