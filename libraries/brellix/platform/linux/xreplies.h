// What the X server sent, checked against its bytes. libxcb checks only the total length
// of the setup and of each reply: the counts inside are the server's word, and are read
// here only as far as the bytes it sent hold them.
#ifndef BRELLIX_LINUX_XREPLIES_H
#define BRELLIX_LINUX_XREPLIES_H

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The server's bytes, taken front to back.
class Bytes {
 public:
  Bytes() = default;
  Bytes(const void *begin, size_t size)
      : at_(static_cast<const uint8_t *>(begin)), end_(at_ + size) {}

  // The next `count` pieces of `each` bytes, or null when fewer bytes are left.
  const uint8_t *take(size_t count, size_t each = 1) {
    if (each != 0 && count > static_cast<size_t>(end_ - at_) / each) return nullptr;
    const uint8_t *taken = at_;
    at_ += count * each;
    return taken;
  }
  template <typename Fixed>
  const Fixed *take() {
    return reinterpret_cast<const Fixed *>(take(sizeof(Fixed)));
  }

 private:
  const uint8_t *at_ = nullptr;
  const uint8_t *end_ = nullptr;
};

// `count` items in a row, each a Fixed followed by a part of its own that `rest` takes
// (whose size the Fixed gives). Only `take` makes them, once they are known to lie within
// the bytes: walking them again reads nothing beyond.
template <typename Fixed>
class Items {
 public:
  using Rest = bool (*)(const Fixed &, Bytes &);

  // The items at the front of `bytes`, which is left after them; nullopt when they run
  // past its end.
  static std::optional<Items> take(Bytes &bytes, size_t count, Rest rest) {
    Items items(bytes, count, rest);
    for (size_t i = 0; i < count; ++i) {
      const Fixed *item = bytes.take<Fixed>();
      if (item == nullptr || !rest(*item, bytes)) return std::nullopt;
    }
    return items;
  }

  class iterator {
   public:
    const Fixed &operator*() const { return *item_; }
    const Fixed *operator->() const { return item_; }
    iterator &operator++() {
      if (--left_ != 0) load();
      return *this;
    }
    bool operator!=(const iterator &other) const { return left_ != other.left_; }

   private:
    friend class Items;
    iterator(Bytes bytes, size_t left, Rest rest) : bytes_(bytes), left_(left), rest_(rest) {
      if (left_ != 0) load();
    }
    void load() {
      item_ = bytes_.take<Fixed>();
      rest_(*item_, bytes_);
    }
    Bytes bytes_;
    size_t left_;
    Rest rest_;
    const Fixed *item_ = nullptr;
  };

  iterator begin() const { return iterator(bytes_, count_, rest_); }
  iterator end() const { return iterator(Bytes(), 0, rest_); }
  size_t size() const { return count_; }

 private:
  Items(Bytes bytes, size_t count, Rest rest) : bytes_(bytes), count_(count), rest_(rest) {}
  Bytes bytes_;
  size_t count_;
  Rest rest_;
};

// The screens of a connection's setup, with their depths and visuals, after the vendor and
// the pixmap formats; nullopt when they do not fit in the setup.
std::optional<Items<xcb_screen_t>> setup_screens(const xcb_setup_t &setup);

// The monitors of a GetMonitors reply, with their outputs; nullopt when they do not fit
// in the reply.
std::optional<Items<xcb_randr_monitor_info_t>> reply_monitors(
    const xcb_randr_get_monitors_reply_t &reply);

// The name of a GetAtomName reply; nullopt when it does not fit in the reply.
std::optional<std::string_view> reply_name(const xcb_get_atom_name_reply_t &reply);

#endif
