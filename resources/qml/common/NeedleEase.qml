import QtQuick

// How a needle moves to each new angle: it eases there in at most 180 ms, taking about 15 ms for
// each pixel that its tip travels, so that a needle creeping by a pixel or two is drawn in two or
// three frames rather than in a dozen that nobody could tell apart.
Behavior {
    id: ease
    // From the pivot to the tip, in pixels, and the angle the needle stands at, in degrees.
    property real reach
    property real currentAngle
    NumberAnimation {
        duration: Math.min(180, Math.abs(ease.targetValue - ease.currentAngle) * Math.PI / 180 * ease.reach * 15)
        easing.type: Easing.OutCubic
    }
}
