/*
 * Receives samples for one display's stream, tagged with a generation, and routes them to the
 * frame store. Idle and blank samples are counted, other incomplete or surfaceless samples count
 * as discarded, and complete ones are published. onFrame fires only when the store accepted the
 * frame, and stream stops go to onStop with the display and generation.
 */
#include "zoriva/capture/StreamReceiver.hpp"

namespace zoriva {

StreamReceiver::StreamReceiver(DisplayID display, std::uint64_t generation,
                               std::shared_ptr<FrameStore> store, OnFrame onFrame, OnStop onStop)
    : m_display(std::move(display)),
      m_generation(generation),
      m_store(std::move(store)),
      m_onFrame(std::move(onFrame)),
      m_onStop(std::move(onStop)) {}

void StreamReceiver::ingest(const CaptureSample& sample, double secondsPerTick, double now) {
    const auto& status = sample.info.status;
    if (status == FrameInfo::idle) {
        m_store->note(FrameStore::Rejection::idle, m_display, m_generation);
    } else if (status == FrameInfo::blank) {
        m_store->note(FrameStore::Rejection::blank, m_display, m_generation);
    } else if (status != FrameInfo::complete || !sample.surface) {
        m_store->note(FrameStore::Rejection::discarded, m_display, m_generation);
    } else if (m_store->publish(sample.surface, hostTime(sample, secondsPerTick, now), m_display,
                                m_generation) &&
               m_onFrame) {
        m_onFrame(m_display);
    }
}

void StreamReceiver::streamStopped(const CaptureFailure& error) {
    if (m_onStop) m_onStop(m_display, m_generation, error);
}

double StreamReceiver::hostTime(const CaptureSample& sample, double secondsPerTick, double now) {
    if (sample.presentationSeconds) return *sample.presentationSeconds;
    // Prefers presentation time, then display-time ticks times secondsPerTick (3,000,000 ticks at
    // 1e-6 s give 3.0 s), and falls back to now.
    if (sample.info.displayTime) return double(*sample.info.displayTime) * secondsPerTick;
    return now;
}

}  // namespace zoriva
