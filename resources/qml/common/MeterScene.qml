import QtQuick

// What both meter scenes share: the functions through which the meter draws the scale (numbers,
// ticks, label, unit) and moves the needle. The meter computes every position and angle; a
// scene adds its own face, needle and overlay around the same centre, which lies 2 pixels up and
// left of the middle of the scene. Angles are degrees clockwise from straight up.
// Every image of the scenes is loaded uncached: a cached image outlives its scene, and so does
// the texture that Qt's software renderer made of it for the meter's view, which the view can
// then no longer free when it goes.
Item {
    id: scene

    readonly property real centreX: width / 2 - 2
    readonly property real centreY: height / 2 - 2

    property real halfSpread: 45
    property real minimum: 0
    property real maximum: 1
    property real value: minimum
    // Where the half ticks stand; the number ticks and the bar follow it.
    property real markRadius: 0
    property string label
    property string unit
    property url markerSource
    property url halfMarkerSource
    property color inkColour: "#000066"

    // The needle's angle for the value: -halfSpread at the minimum, +halfSpread at the maximum,
    // pinned at the nearer end outside the scale.
    readonly property real needleAngle: {
        if (maximum === minimum)
            return -halfSpread;
        var angle = (value - minimum) / (maximum - minimum) * 2 * halfSpread - halfSpread;
        return Math.max(-halfSpread, Math.min(halfSpread, angle));
    }

    function setLabel(text) { label = text }
    function setUnit(text) { unit = text }
    function getQMLwidth() { return width }
    function getQMLheight() { return height }
    function configNeedleAngle(h, low, high) {
        halfSpread = h;
        minimum = low;
        maximum = high;
    }
    function construct_TextBoxes(count) {
        numbers.model = count;
        marks.model = Math.max(0, count - 1);
    }
    // Numbers arrive with one decimal; they are printed so.
    function setText(i, number) { numbers.itemAt(i).text = Number(number).toFixed(1) }
    function setTextPosition(i, x, y) {
        numbers.itemAt(i).cx = x;
        numbers.itemAt(i).cy = y;
    }
    function setFontScale(i, scale) { numbers.itemAt(i).pixelSize = Math.max(1, Math.round(scale * 1.2)) }
    function setTextAngle(i, angle) { numbers.itemAt(i).angle = angle }
    // Marks arrive 2 pixels above their point on the circle, like the numbers; the tick is
    // centred on the circle itself.
    function setMarkPosition(j, x, y) {
        marks.itemAt(j).cx = x;
        marks.itemAt(j).cy = y + 2;
        markRadius = Math.sqrt(Math.pow(x - centreX, 2) + Math.pow(y + 2 - centreY, 2));
    }
    function setMarkAngle(j, angle) { marks.itemAt(j).rotation = angle }
    function updateMessage(newValue) { value = newValue }

    Repeater {
        id: numbers
        model: 0
        delegate: Item {
            property real cx: 0
            property real cy: 0
            property real angle: 0
            property alias text: number.text
            property alias pixelSize: number.font.pixelSize

            // The number's tick, along the number's angle, a little inside the marks' circle.
            Image {
                source: scene.markerSource
                cache: false
                visible: scene.markRadius > 0
                x: scene.centreX + (scene.markRadius - 2) * Math.sin(parent.angle * Math.PI / 180) - width / 2
                y: scene.centreY - (scene.markRadius - 2) * Math.cos(parent.angle * Math.PI / 180) - height / 2
                rotation: parent.angle
            }
            Text {
                id: number
                x: parent.cx - width / 2
                y: parent.cy - height / 2
                rotation: parent.angle
                color: scene.inkColour
                font.family: "Arial"
                font.pixelSize: 12
            }
        }
    }

    Repeater {
        id: marks
        model: 0
        delegate: Image {
            property real cx: 0
            property real cy: 0
            source: scene.halfMarkerSource
            cache: false
            x: cx - width / 2
            y: cy - height / 2
        }
    }
}
