import QtQuick
import "../../common"

// The scale meter's needle: it turns about the pivot and eases to each new angle.
Item {
    id: dial
    objectName: "dial"
    property real pivotX
    property real pivotY
    // From the pivot to the tip.
    property real reach: 134
    property real angle: 0
    anchors.fill: parent

    NeedleEase on angle {
        reach: dial.reach
        currentAngle: dial.angle
    }

    Image {
        id: needle
        source: "needle.png"
        cache: false  // as every image of the scenes (MeterScene.qml)
        // The drawing's pivot lies 134 of its 148 pixels down; it is stretched to the reach.
        height: dial.reach * 148 / 134
        width: sourceSize.width
        x: dial.pivotX - width / 2
        y: dial.pivotY - dial.reach
        smooth: true
        antialiasing: true
        transform: Rotation {
            origin.x: needle.width / 2
            origin.y: dial.reach
            angle: dial.angle
        }
    }
}
