import QtQuick
import QtQuick.Shapes

// The arc on which the ticks stand, across the whole scale.
Shape {
    id: bar
    property real centreX
    property real centreY
    property real radius
    property real halfSpread
    anchors.fill: parent
    visible: radius > 0

    ShapePath {
        strokeColor: "#1A1A4A"
        strokeWidth: 3
        fillColor: "transparent"
        capStyle: ShapePath.FlatCap
        PathAngleArc {
            centerX: bar.centreX
            centerY: bar.centreY
            radiusX: bar.radius
            radiusY: bar.radius
            // PathAngleArc counts from 3 o'clock; the scale's angles from 12 o'clock.
            startAngle: -90 - bar.halfSpread
            sweepAngle: 2 * bar.halfSpread
        }
    }
}
