import QtQuick
import "../../common"

// The round dial's needle with its shadow: it turns about the pivot and eases to each new angle.
Item {
    id: dial
    objectName: "dial"
    property real pivotX
    property real pivotY
    // From the pivot to the tip.
    property real reach: 69
    property real angle: 0
    anchors.fill: parent

    NeedleEase on angle {
        reach: dial.reach
        currentAngle: dial.angle
    }

    // The drawings' pivot lies 69 of their 84 pixels down; both are stretched to the reach.
    Image {
        id: shadow
        source: "needle_shadow.png"
        cache: false  // as every image of the scenes (MeterScene.qml)
        height: dial.reach * 84 / 69
        width: sourceSize.width
        x: dial.pivotX - width / 2 + 2
        y: dial.pivotY - dial.reach + 3
        smooth: true
        antialiasing: true
        transform: Rotation {
            origin.x: shadow.width / 2
            origin.y: dial.reach
            angle: dial.angle
        }
    }
    Image {
        id: needle
        source: "needle.png"
        cache: false
        height: dial.reach * 84 / 69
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
