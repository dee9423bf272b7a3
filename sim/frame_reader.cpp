#include "sim/frame_reader.h"

namespace lumo::sim {

void FrameReader::reset() {
    m_state = State::Sync;
    m_frame = Frame{};
    m_filled = 0;
}

std::optional<Frame> FrameReader::take(std::uint8_t byte) {
    switch (m_state) {
        case State::Sync:
            if (byte == kSync) {
                m_frame = Frame{};
                m_frame.header[0] = byte;
                m_filled = 1;
                m_state = State::Header;
            }
            return std::nullopt;
        case State::Header:
            m_frame.header[m_filled++] = byte;
            if (m_filled < kHeaderSize) {
                return std::nullopt;
            }
            // A data count above what a frame holds is answered at once as a
            // refusal; what follows is read as new frames.
            if (m_frame.carriesData() && m_frame.count() > 0 && m_frame.count() <= kMaxDataBytes) {
                m_state = State::Data;
                return std::nullopt;
            }
            break;
        case State::Data:
            m_frame.data.push_back(byte);
            if (m_frame.data.size() < m_frame.count()) {
                return std::nullopt;
            }
            break;
    }
    m_state = State::Sync;
    return std::move(m_frame);
}

}  // namespace lumo::sim
