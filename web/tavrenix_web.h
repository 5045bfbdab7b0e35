// The browser edition's C interface, which a WebAssembly module exports for its AudioWorklet: an
// instance at a sample rate, its seven controls in the units of the LV2 edition's controls, and
// blocks of the panned mix (the accumulating path) through buffers the instance owns, so that the
// page copies samples in and out of the module's memory and the module allocates nothing after
// it is made.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TavrenixWeb TavrenixWeb;

// The most frames one tavrenix_run plays: the buffers' length. An AudioWorklet plays 128 at a
// time; a longer render runs in pieces of this.
#define TAVRENIX_WEB_BLOCK 1024

// A new instance at `sampleRate` with every control at its default, or null at a rate the effect
// keeps no timing at (NaN, zero and negative ones among them) or where memory ran out.
TavrenixWeb* tavrenix_create(double sampleRate);
void tavrenix_free(TavrenixWeb* instance);

// The number of controls (the parameters, by index).
int32_t tavrenix_control_count(void);

// Control `index` (the parameter's index) at `value` in its unit, held to its range; NaN, and an
// index outside the table, change nothing. It reaches the effect at the next tavrenix_run: at
// once before the first block, and after that along the effect's ramp where `ramp` is non-zero
// (the gains glide, the delay cross-fades), in one step otherwise. Returns 1 when the value was
// taken.
int32_t tavrenix_set_control(TavrenixWeb* instance, int32_t index, float value, int32_t ramp);

// TAVRENIX_WEB_BLOCK, for a caller that sees no header.
int32_t tavrenix_block_frames(void);

// The three buffers, TAVRENIX_WEB_BLOCK floats each: the input to fill, and the two outputs that
// tavrenix_run writes.
float* tavrenix_input(TavrenixWeb* instance);
float* tavrenix_left(TavrenixWeb* instance);
float* tavrenix_right(TavrenixWeb* instance);

// Plays `frames` frames of the input buffer into the output buffers, after the controls that
// changed; fewer than one frame plays nothing, more than TAVRENIX_WEB_BLOCK plays that many.
void tavrenix_run(TavrenixWeb* instance, int32_t frames);

// Empties the delay line, as switching the effect off and on does, and takes the next controls at
// once again.
void tavrenix_reset(TavrenixWeb* instance);

// The delay the accumulating path reads now, in milliseconds: what a page shows moving.
float tavrenix_delay_ms(const TavrenixWeb* instance);

// The form of the lanes the module runs ("portable", "WebAssembly SIMD"; natively the
// processor's), for tests and benchmarks to report.
const char* tavrenix_lanes(void);

#ifdef __cplusplus
}
#endif
