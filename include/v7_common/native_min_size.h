#pragma once
// GTK's own least size of a control, made its least size in our layouts. The
// toolkit's best size of a list box, a notebook or a spin control is sometimes
// below what GTK can lay the control out in (a list's scroll bars are longer
// than the list is high, a row of tabs wider than its pages), and GTK complains
// of every such allocation. What a list needs depends on its rows: measured
// again once it has them.

#include <wx/window.h>

#include <algorithm>
#include <memory>
#include <vector>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace v7::common {

#ifdef __WXGTK__
namespace detail {

// A widget's size request, taken away while it lives and given back after.
class SizeRequestLifted {
public:
    explicit SizeRequestLifted(GtkWidget* widget) : m_pWidget(widget) {
        gtk_widget_get_size_request(widget, &m_nWidth, &m_nHeight);
        gtk_widget_set_size_request(widget, -1, -1);
    }
    ~SizeRequestLifted() { gtk_widget_set_size_request(m_pWidget, m_nWidth, m_nHeight); }
    SizeRequestLifted(const SizeRequestLifted&) = delete;
    SizeRequestLifted& operator=(const SizeRequestLifted&) = delete;

private:
    GtkWidget* m_pWidget;
    int m_nWidth = -1;
    int m_nHeight = -1;
};

}  // namespace detail
#endif

inline void KeepNativeMinSize(wxWindow& window) {
#ifdef __WXGTK__
    GtkWidget* widget = window.GetHandle();
    if (widget == nullptr) return;
    // The toolkit asks GTK for each window's current size, a notebook's pages
    // included: without those requests GTK answers with what the control itself
    // needs (a notebook: its row of tabs).
    std::vector<std::unique_ptr<detail::SizeRequestLifted>> lifted;
    lifted.push_back(std::make_unique<detail::SizeRequestLifted>(widget));
    if (GTK_IS_CONTAINER(widget) && !GTK_IS_SCROLLED_WINDOW(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child != nullptr; child = child->next) {
            lifted.push_back(std::make_unique<detail::SizeRequestLifted>(GTK_WIDGET(child->data)));
        }
        g_list_free(children);
    }
    int leastWidth = 0;
    int naturalWidth = 0;
    int leastHeight = 0;
    int naturalHeight = 0;
    gtk_widget_get_preferred_width(widget, &leastWidth, &naturalWidth);
    gtk_widget_get_preferred_height(widget, &leastHeight, &naturalHeight);
    lifted.clear();
    const wxSize before = window.GetMinSize();
    window.SetMinSize(wxSize(std::max(before.x, leastWidth), std::max(before.y, leastHeight)));
#else
    (void)window;
#endif
}

}  // namespace v7::common
