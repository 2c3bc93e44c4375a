#include "platform/vga_dac.h"

namespace platform {

namespace {
constexpr uint16_t kPelMask = 0x3C6;
constexpr uint16_t kReadIndex = 0x3C7;
constexpr uint16_t kWriteIndex = 0x3C8;
constexpr uint16_t kData = 0x3C9;
}  // namespace

uint8_t VgaDac::read(uint16_t port) {
  switch (port) {
    case kPelMask:
      return 0xFF;
    case kReadIndex:
      return last_was_read_ ? 0x03 : 0x00;  // DAC state: 3 reading, 0 writing
    case kWriteIndex:
      return write_index_;
    case kData: {
      const uint8_t level = levels_[read_index_ * 3u + read_component_];
      if (++read_component_ == 3) {
        read_component_ = 0;
        ++read_index_;  // 255 wraps to 0
      }
      return level;
    }
    default:
      return 0xFF;
  }
}

void VgaDac::write(uint16_t port, uint8_t value) {
  switch (port) {
    case kReadIndex:
      read_index_ = value;
      read_component_ = 0;
      write_index_ = static_cast<uint8_t>(value + 1);
      write_component_ = 0;
      last_was_read_ = true;
      break;
    case kWriteIndex:
      write_index_ = value;
      write_component_ = 0;
      read_index_ = value;
      read_component_ = 0;
      last_was_read_ = false;
      break;
    case kData: {
      uint8_t& level = levels_[write_index_ * 3u + write_component_];
      const uint8_t stored = value & 0x3F;
      if (level != stored) {
        level = stored;
        ++version_;
      }
      if (++write_component_ == 3) {
        write_component_ = 0;
        ++write_index_;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace platform
