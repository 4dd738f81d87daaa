#include "pacing.h"

#include <utility>

namespace pacing {

ScanPacer::ScanPacer(Now now) : m_Now(std::move(now)) {}

Draw ScanPacer::ScanStarted() {
    const Clock::time_point now = m_Now();
    m_RowsWaiting = false;
    m_ShowingProgress = false;
    m_WalkStart = now;
    Draw draw;
    draw.list = true;
    m_LastList = now;
    return draw;
}

Draw ScanPacer::RowAdded() {
    m_RowsWaiting = true;
    return List(Draw(), m_Now());
}

void ScanPacer::WalkStarted() { m_WalkStart = m_Now(); }

Draw ScanPacer::WalkProgress() {
    const Clock::time_point now = m_Now();
    Draw draw;
    if (m_ShowingProgress ? now - m_LastProgress >= kProgressInterval
                          : now - m_WalkStart >= kProgressDelay) {
        draw.progress = true;
        m_ShowingProgress = true;
        m_LastProgress = now;
    }
    return List(draw, now);
}

Draw ScanPacer::SubFoldersDone() {
    Draw draw;
    if (m_RowsWaiting) {
        draw.list = true;
        m_RowsWaiting = false;
        m_LastList = m_Now();
    }
    return draw;
}

Draw ScanPacer::List(Draw draw, Clock::time_point now) {
    if (m_RowsWaiting && now - m_LastList >= kListInterval) {
        draw.list = true;
        m_RowsWaiting = false;
        m_LastList = now;
    }
    return draw;
}

}  // namespace pacing
