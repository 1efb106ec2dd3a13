// The counts of the setup and of the replies brellix reads, checked against their bytes.
#include "xreplies.h"

namespace {

// libxcb reads the setup and every reply to the length its header gives, in 4-byte units
// beyond a fixed start: this many bytes are there.
Bytes setup_bytes(const xcb_setup_t &setup) { return Bytes(&setup, 8 + size_t{4} * setup.length); }
template <typename Reply>
Bytes reply_bytes(const Reply &reply) {
  return Bytes(&reply, 32 + size_t{4} * reply.length);
}

bool take_visuals(const xcb_depth_t &depth, Bytes &bytes) {
  return bytes.take(depth.visuals_len, sizeof(xcb_visualtype_t)) != nullptr;
}

bool take_depths(const xcb_screen_t &screen, Bytes &bytes) {
  return Items<xcb_depth_t>::take(bytes, screen.allowed_depths_len, take_visuals).has_value();
}

bool take_outputs(const xcb_randr_monitor_info_t &monitor, Bytes &bytes) {
  return bytes.take(monitor.nOutput, sizeof(xcb_randr_output_t)) != nullptr;
}

}  // namespace

std::optional<Items<xcb_screen_t>> setup_screens(const xcb_setup_t &setup) {
  Bytes bytes = setup_bytes(setup);
  // The fixed part too: a setup may say it is shorter than that.
  if (bytes.take<xcb_setup_t>() == nullptr ||
      bytes.take((setup.vendor_len + 3) / 4, 4) == nullptr ||
      bytes.take(setup.pixmap_formats_len, sizeof(xcb_format_t)) == nullptr)
    return std::nullopt;
  return Items<xcb_screen_t>::take(bytes, setup.roots_len, take_depths);
}

std::optional<Items<xcb_randr_monitor_info_t>> reply_monitors(
    const xcb_randr_get_monitors_reply_t &reply) {
  Bytes bytes = reply_bytes(reply);
  if (bytes.take<xcb_randr_get_monitors_reply_t>() == nullptr) return std::nullopt;
  return Items<xcb_randr_monitor_info_t>::take(bytes, reply.nMonitors, take_outputs);
}

std::optional<std::string_view> reply_name(const xcb_get_atom_name_reply_t &reply) {
  Bytes bytes = reply_bytes(reply);
  const uint8_t *name = nullptr;
  if (bytes.take<xcb_get_atom_name_reply_t>() == nullptr ||
      (name = bytes.take(reply.name_len)) == nullptr)
    return std::nullopt;
  return std::string_view(reinterpret_cast<const char *>(name), reply.name_len);
}
