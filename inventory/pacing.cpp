#include "pacing.h"

#include <algorithm>
#include <utility>

namespace pacing {

ScanPacer::ScanPacer(Now now) : m_Now(std::move(now)) {}

Draw ScanPacer::ScanStarted() {
    const Clock::time_point now = m_Now();
    m_RowsWaiting = false;
    m_ShowingProgress = false;
    m_InFiles = false;
    m_WalkStart = now;
    m_FilesStart = now;
    return Drawing(ListNow(Draw(), now), now);
}

Draw ScanPacer::RowAdded() {
    const Clock::time_point now = m_Now();
    m_RowsWaiting = true;
    return Drawing(List(Draw(), now), now);
}

void ScanPacer::WalkStarted() { m_WalkStart = m_Now(); }

Draw ScanPacer::WalkProgress() {
    const Clock::time_point now = m_Now();
    Draw draw = List(Draw(), now);
    // While rows wait for the list's turn, the line waits with them: drawn
    // alone, each redraw of it would start the list's wait anew, and where
    // drawing is slow (a busy machine, a slow compositor) the rows would
    // wait out the whole walk.
    if (draw.list || !m_RowsWaiting) draw.progress = ProgressDue(m_WalkStart, now);
    return Drawing(draw, now);
}

Draw ScanPacer::SubFoldersDone() {
    if (!m_RowsWaiting) return Draw();
    const Clock::time_point now = m_Now();
    m_RowsWaiting = false;
    return Drawing(ListNow(Draw(), now), now);
}

void ScanPacer::FilesStarted() {
    m_FilesStart = m_Now();
    m_InFiles = true;
}

Draw ScanPacer::FileAdded() {
    const Clock::time_point now = m_Now();
    m_RowsWaiting = true;
    Draw draw = List(Draw(), now);
    if (draw.list) draw.progress = ProgressDue(m_FilesStart, now);
    return Drawing(draw, now);
}

void ScanPacer::Drawn() {
    const Clock::time_point now = m_Now();
    m_ListFree = now + (now - m_DrawStart) * (m_InFiles ? kFileRepaintWait : kRepaintWait);
}

Draw ScanPacer::List(Draw draw, Clock::time_point now) {
    if (m_RowsWaiting && now - m_LastList >= kListInterval && now >= m_ListFree) {
        m_RowsWaiting = false;
        return ListNow(draw, now);
    }
    return draw;
}

Draw ScanPacer::ListNow(Draw draw, Clock::time_point now) {
    draw.list = true;
    m_LastList = now;
    return draw;
}

Draw ScanPacer::Drawing(Draw draw, Clock::time_point now) {
    if (draw.list || draw.progress) {
        m_DrawStart = now;
        m_ListFree = now;  // until Drawn says how long the drawing took
    }
    return draw;
}

bool ScanPacer::ProgressDue(Clock::time_point since, Clock::time_point now) {
    if (m_ShowingProgress ? now - m_LastProgress < kProgressInterval : now - since < kProgressDelay)
        return false;
    m_ShowingProgress = true;
    m_LastProgress = now;
    return true;
}

}  // namespace pacing
