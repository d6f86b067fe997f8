#include "platform/x11/kept_windows.h"

#include <algorithm>

#include "platform/x11/window_making.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_replies.h"

namespace {

void Raise(xcb_connection_t* c, xcb_window_t window) {
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

}  // namespace

void HearRestacking(const X11Connection& connection, xcb_window_t root) {
  // The program selects no other core event on a root, so this mask is all of it.
  const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection.Get(), root, XCB_CW_EVENT_MASK, &events);
}

void KeepOnTop(const X11Connection& connection, xcb_window_t root, const std::vector<KeptWindow>& kept) {
  xcb_connection_t* c = connection.Get();
  std::vector<xcb_window_t> ours;
  for (const KeptWindow& k : kept) {
    if (k.root == root) ours.push_back(k.window);
  }
  if (ours.empty()) return;
  const XReply<xcb_query_tree_reply_t> tree(c, xcb_query_tree(c, root));
  if (!tree) {
    connection.EndIfBroken();
    return;
  }
  // Children come bottom first: ours must be the topmost ones. A window of
  // another client above them, mapped or not, costs one raise, after which
  // the check finds ours on top.
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  std::size_t onTop = 0;
  for (int i = count - 1; i >= 0 && std::find(ours.begin(), ours.end(), children[i]) != ours.end(); --i) ++onTop;
  if (onTop == ours.size()) return;
  for (const xcb_window_t window : ours) Raise(c, window);
  xcb_flush(c);
}

void PutBack(const X11Connection& connection, const KeptWindow& kept) {
  const std::uint32_t geometry[] = {static_cast<std::uint32_t>(kept.area.left),
                                    static_cast<std::uint32_t>(kept.area.top),
                                    static_cast<std::uint32_t>(std::max(kept.area.Width(), 1)),
                                    static_cast<std::uint32_t>(std::max(kept.area.Height(), 1)), 0};
  xcb_configure_window(connection.Get(), kept.window,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT |
                           XCB_CONFIG_WINDOW_BORDER_WIDTH,
                       geometry);
  xcb_flush(connection.Get());
}

ScreenCovers::~ScreenCovers() {
  if (covers_.empty()) return;
  for (const KeptWindow& cover : covers_) xcb_destroy_window(connection_.Get(), cover.window);
  xcb_flush(connection_.Get());
}

void ScreenCovers::Show(std::uint32_t inputEvents, xcb_cursor_t cursor) {
  xcb_connection_t* c = connection_.Get();
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0; xcb_screen_next(&it)) {
    const xcb_screen_t& screen = *it.data;
    if (screen.root == connection_.Root()) continue;
    const PixelRect area{0, 0, screen.width_in_pixels, screen.height_in_pixels};
    const xcb_window_t window = MakeSaverWindow(connection_, screen, area, false, inputEvents, cursor);
    covers_.push_back({window, screen.root, area});
    HearRestacking(connection_, screen.root);
    xcb_map_window(c, window);
    Raise(c, window);
  }
}

void ScreenCovers::SetCursor(xcb_cursor_t cursor) const {
  const std::uint32_t value = cursor;
  for (const KeptWindow& cover : covers_) {
    xcb_change_window_attributes(connection_.Get(), cover.window, XCB_CW_CURSOR, &value);
  }
}

void ScreenCovers::Hide() const {
  for (const KeptWindow& cover : covers_) xcb_unmap_window(connection_.Get(), cover.window);
}
