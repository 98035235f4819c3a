// The settings tree's XML file and the window size that the .guicfg file keeps in it. Property:
// a file that loads saves to a file that loads to the same tree and saves to the same bytes; a
// window size that loads is a size that a saved tree gives back unchanged, and that is fitted to
// the screens.
#include "browser/data_store.h"
#include "browser/gui_config_file.h"
#include "fuzz_check.h"

namespace {

using namespace tarvic;

bool same_tree(const data_store& a, const data_store& b) {
    if (a.get_name() != b.get_name() || a.get_value().value_or("") != b.get_value().value_or("") ||
        a.children().size() != b.children().size())
        return false;
    for (std::size_t i = 0; i < a.children().size(); ++i) {
        if (!same_tree(*a.children()[i], *b.children()[i]))
            return false;
    }
    return true;
}

void check_window_size(const data_store& tree) {
    std::optional<QSize> size;
    try {
        size = gui_config_window_size(tree);
    } catch (const DataStoreException&) {
        return;
    }
    if (!size)
        return;
    auto saved = gui_config_tree({}, {}, *size);
    fuzz::require(gui_config_window_size(*saved) == size, "a window size reads back unchanged");
    const QSize screens(1920, 1080);
    const QSize fitted = fitted_window_size(*size, screens);
    fuzz::require(fitted.width() >= smallest_window.width() && fitted.width() <= screens.width() &&
                      fitted.height() >= smallest_window.height() &&
                      fitted.height() <= screens.height(),
                  "a window size is fitted to the screens");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    data_store tree;
    try {
        tree.from_xml(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    } catch (const DataStoreException&) {
        fuzz::require(tree.children().empty() && !tree.get_name(),
                      "a refused file leaves the tree");
        return 0;
    }
    check_window_size(tree);
    QByteArray saved;
    try {
        saved = tree.to_xml();
    } catch (const DataStoreException& e) {
        fuzz::require(false, std::string("a loaded tree saves: ") + e.what());
    }
    data_store again;
    again.from_xml(saved);
    fuzz::require(same_tree(tree, again), "a saved tree loads back the same");
    fuzz::require(again.to_xml() == saved, "saving is stable");
    return 0;
}
