import QtQuick
import "../common"
import "content"

// The round dial: three quarters of a turn, open at the bottom, where the label stands.
MeterScene {
    id: scene
    width: 320
    height: 220
    markerSource: Qt.resolvedUrl("content/marker.png")
    halfMarkerSource: Qt.resolvedUrl("content/half_marker.png")

    // The face fills the smaller side of the scene.
    readonly property real faceSize: Math.min(width, height) - 4

    Image {
        source: "content/background.png"
        cache: false  // as every image of the scenes (MeterScene.qml)
        z: -2
        width: scene.faceSize
        height: scene.faceSize
        x: scene.centreX - width / 2
        y: scene.centreY - height / 2
        smooth: true
    }
    Text {
        text: scene.label
        x: scene.centreX - width / 2
        y: scene.centreY + 34
        horizontalAlignment: Text.AlignHCenter
        color: scene.inkColour
        font.family: "Arial"
        font.pixelSize: 12
        font.bold: true
    }
    Text {
        text: scene.unit
        x: scene.centreX - width / 2
        y: scene.centreY - 42
        color: scene.inkColour
        font.family: "Arial"
        font.pixelSize: 16
        font.bold: true
    }
    Dial {
        z: 1
        pivotX: scene.centreX
        pivotY: scene.centreY
        reach: scene.markRadius > 0 ? scene.markRadius + 4 : 69
        angle: scene.needleAngle
    }
    Image {
        source: "content/overlay.png"
        cache: false
        z: 2
        width: scene.faceSize
        height: scene.faceSize
        smooth: true
        x: scene.centreX - width / 2
        y: scene.centreY - height / 2
    }
}
