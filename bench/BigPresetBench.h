#pragma once

// The virtual controller's own time for a 420 KB preset (no port pacing): from
// the upload's arrival to its Ack, and from a preset request to the document.
void benchmarkBigPreset();
