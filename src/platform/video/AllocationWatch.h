#pragma once

// Whether an allocation of the video process was refused: its data is limited, and FFmpeg goes
// on after some refused allocations as if a picture were only damaged. The process's own program
// notes every refusal of the system's allocator; the decoder and the player look here and end
// playback as out of memory instead of playing on with what is left.
namespace AllocationWatch {
bool refused();
void noteRefused();
}
