#pragma once

// Hands memory that the heap holds free back to the system, where the C library can.
void ReleaseFreedMemory();
