// The frame-rate reading both frame-rate displays share: frames counted over an interval of real time.
#pragma once

namespace destruct {

/// Counts one frame at `now` (real seconds since the application started). Once more than `interval`
/// has passed since `lastInterval`, `fps` becomes the frames over that span and counting starts again;
/// returns true then.
inline bool countFrame(double now, float interval, double& lastInterval, int& frames, float& fps) {
    frames += 1;
    if (!(lastInterval + interval < now)) return false;
    fps = float(frames / (now - lastInterval));
    lastInterval = now;
    frames = 0;
    return true;
}

} // namespace destruct
