import QtQuick
import "../common"
import "content"

// The scale meter: a quarter-turn arc whose centre lies on the middle of the widget's bottom
// edge; the scene is twice as high as the widget, which shows its upper half.
MeterScene {
    id: scene
    width: 320
    height: 400
    markerSource: Qt.resolvedUrl("content/marker.png")
    halfMarkerSource: Qt.resolvedUrl("content/half_marker.png")

    Image {
        source: "content/background.png"
        cache: false  // as every image of the scenes (MeterScene.qml)
        z: -2
    }
    Bar {
        z: -1
        centreX: scene.centreX
        centreY: scene.centreY
        radius: scene.markRadius - 7
        halfSpread: scene.halfSpread
    }
    Text {
        text: scene.label
        x: scene.centreX - width / 2
        y: scene.centreY - 78
        horizontalAlignment: Text.AlignHCenter
        color: scene.inkColour
        font.family: "Arial"
        font.pixelSize: 13
        font.bold: true
    }
    Text {
        text: scene.unit
        x: scene.centreX - width / 2
        y: scene.centreY - 54
        color: scene.inkColour
        font.family: "Arial"
        font.pixelSize: 18
        font.bold: true
    }
    Dial {
        z: 1
        pivotX: scene.centreX
        pivotY: scene.centreY
        reach: scene.markRadius > 0 ? scene.markRadius + 4 : 134
        angle: scene.needleAngle
    }
    Image {
        source: "content/overlay.png"
        cache: false
        z: 2
        x: scene.centreX - width / 2
        y: scene.centreY - height / 2
    }
}
