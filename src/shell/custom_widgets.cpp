/*
 * Keeps the process state in one function-local static, which is built on the first call to
 * custom_widgets and whose initialization C++ makes thread-safe. The board helpers read only its
 * board record. add_method gives each widget at most one binding, and binding_of finds it again by
 * object name among the widget's direct children.
 */
#include "shell/custom_widgets.h"

#include "engine/map_module.h"
#include "link/evb7315_connect.h"
#include "link/robust_serial.h"
#include "link/smbus_tramlet_interface.h"

namespace tarvic {

process_state::process_state() : gl_board_info(std::make_unique<board_serial_info>()) {}
process_state::~process_state() = default;

process_state& custom_widgets() {
    static process_state state;
    return state;
}

std::string board_edition() {
    return custom_widgets().gl_board_info->edition_code();
}

bool board_recorded() {
    return custom_widgets().gl_board_info->port() != nullptr;
}

status_kind no_board_status() {
    return custom_widgets().gl_board_info->busy_port().empty() ? no_board_kind : port_busy_kind;
}

QString get_resource_path(const QString& relative) {
    return ":/" + relative;
}

display_binding& add_method(QWidget& target) {
    if (auto* existing = binding_of(target)) {
        return *existing;
    }
    // The widget becomes the binding's QObject parent, so the binding is deleted with the widget.
    // The object name set next is what binding_of searches for.
    auto* binding = new display_binding(&target);
    binding->setObjectName("display_binding");
    return *binding;
}

display_binding* binding_of(const QWidget& target) {
    return target.findChild<display_binding*>("display_binding", Qt::FindDirectChildrenOnly);
}

}  // namespace tarvic
