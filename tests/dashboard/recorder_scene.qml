import QtQuick

// A meter scene that draws nothing and records every call the meter makes, with its arguments.
Item {
    width: 100
    height: 100
    property var calls: []

    function record(name, args) {
        var call = [name];
        for (var i = 0; i < args.length; ++i)
            call.push(args[i]);
        calls.push(call);
    }
    function setLabel(text) { record("setLabel", arguments) }
    function setUnit(text) { record("setUnit", arguments) }
    function getQMLwidth() { record("getQMLwidth", arguments); return width }
    function getQMLheight() { record("getQMLheight", arguments); return height }
    function configNeedleAngle(h, low, high) { record("configNeedleAngle", arguments) }
    function construct_TextBoxes(count) { record("construct_TextBoxes", arguments) }
    function setText(i, number) { record("setText", arguments) }
    function setTextPosition(i, x, y) { record("setTextPosition", arguments) }
    function setFontScale(i, scale) { record("setFontScale", arguments) }
    function setTextAngle(i, angle) { record("setTextAngle", arguments) }
    function setMarkPosition(j, x, y) { record("setMarkPosition", arguments) }
    function setMarkAngle(j, angle) { record("setMarkAngle", arguments) }
    function updateMessage(value) { record("updateMessage", arguments) }
}
