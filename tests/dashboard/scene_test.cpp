// The two meter scenes load cleanly, offer the whole contract, and point the needle at the ends
// of the scale where the numbers stand.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSGTexture>
#include <QSGTextureProvider>
#include <QTest>
#include <memory>
#include <string>

#include "dashboard/scale_meter.h"
#include "shell/custom_widgets.h"

namespace tarvic {
namespace {

QStringList captured;

void capture(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        captured << message;
    }
}

meter_options scene_options(const QString& scene) {
    meter_options o;
    o.name = "vin";
    o.numPoints = 8;
    o.angledNumbers = true;
    o.fnt_sz = 10;
    o.unit = "V";
    o.width = 320;
    o.qmlfile = scene;
    if (scene.contains("scalecontrol")) {
        o.min = 0;
        o.max = 35;
        o.radius = 140;
        o.spread = 0.25;
        o.label = "Input Voltage";
        o.height = 400;
    } else {
        o.min = 0;
        o.max = 3.5;
        o.radius = 75;
        o.spread = 0.75;
        o.label = " Input\nCurrent";
        o.height = 220;
    }
    return o;
}

class MeterScene : public testing::TestWithParam<const char*> {};

TEST_P(MeterScene, LoadsDrawsAndMovesWithoutAWarning) {
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    {
        const meter_options o = scene_options(GetParam());
        Scale_Meter meter(o);
        meter.set_Notification_Flag(gl_image_needle_notification);
        meter.set_Threshold_Low_Flag(gl_image_needle_threshold_low);
        meter.set_Threshold_High_Flag(gl_image_needle_threshold_high);
        meter.display_Notification(true);
        meter.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
        QObject* scene = meter.rootObject();
        const double h = o.spread * 180;

        EXPECT_DOUBLE_EQ(scene->property("needleAngle").toDouble(), -h);
        meter.set_value(o.max);
        EXPECT_DOUBLE_EQ(scene->property("needleAngle").toDouble(), h);
        meter.set_value(o.max * 2);  // beyond the scale: pinned at the end
        EXPECT_DOUBLE_EQ(scene->property("needleAngle").toDouble(), h);
        meter.set_value((o.min + o.max) / 2);
        EXPECT_NEAR(scene->property("needleAngle").toDouble(), 0.0, 1e-9);

        // The needle eases to its new angle.
        auto* dial = scene->findChild<QQuickItem*>("dial");
        ASSERT_NE(dial, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(dial->property("angle").toDouble()) < 1e-6; }));
        EXPECT_FALSE(meter.grabFramebuffer().isNull());
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(captured.isEmpty()) << captured.join("\n").toStdString();
}

// The software renderer makes a texture of every image a scene shows; each must go with the
// meter, or every pass of the start-up loop leaves its Dashboard's images behind.
TEST_P(MeterScene, FreesTheTexturesOfItsImagesWhenItGoes) {
    auto meter = std::make_unique<Scale_Meter>(scene_options(GetParam()));
    meter->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(meter.get()));
    std::vector<QSGTextureProvider*> providers;
    for (QQuickItem* item : meter->rootObject()->findChildren<QQuickItem*>()) {
        if (item->isTextureProvider()) {
            providers.push_back(item->textureProvider());
            item->update();
        }
    }
    meter->grabFramebuffer();  // draws the scene, which hands each image's texture to its provider
    std::vector<QPointer<QSGTexture>> textures;
    for (QSGTextureProvider* provider : providers) {
        if (provider->texture()) {
            textures.emplace_back(provider->texture());
        }
    }
    ASSERT_FALSE(textures.empty());

    meter.reset();
    for (const auto& texture : textures) {
        EXPECT_TRUE(texture.isNull());
    }
}

// Each scene's test is named after its file, without folder and extension.
INSTANTIATE_TEST_SUITE_P(Scenes, MeterScene,
                         testing::Values("./qml/scalecontrol/scalecontrol.qml",
                                         "./qml/dialcontrol/dialcontrol.qml"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             const std::string path = info.param;
                             const std::string file = path.substr(path.rfind('/') + 1);
                             return file.substr(0, file.find('.'));
                         });

}  // namespace
}  // namespace tarvic
