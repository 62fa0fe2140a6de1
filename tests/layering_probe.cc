// Compiled once per subsystem with that subsystem's include folders: QUILL_LAYER is its place
// from the bottom (textio 0, console 1, tally 2, bulletin 3, driver 4). A subsystem must see
// its own headers and those below, and no header above it.

#if __has_include("textio/text_ops.h")
#define QUILL_SEES_TEXTIO 1
#else
#define QUILL_SEES_TEXTIO 0
#endif
#if __has_include("console/console.h")
#define QUILL_SEES_CONSOLE 1
#else
#define QUILL_SEES_CONSOLE 0
#endif
#if __has_include("tally/user_tally.h")
#define QUILL_SEES_TALLY 1
#else
#define QUILL_SEES_TALLY 0
#endif
#if __has_include("bulletin/pass_outputs.h")
#define QUILL_SEES_BULLETIN 1
#else
#define QUILL_SEES_BULLETIN 0
#endif
#if __has_include("driver/run_state.h")
#define QUILL_SEES_DRIVER 1
#else
#define QUILL_SEES_DRIVER 0
#endif

static_assert(QUILL_SEES_TEXTIO == 1, "textio is visible from every layer");
static_assert(QUILL_SEES_CONSOLE == (QUILL_LAYER >= 1), "console is visible from console up");
static_assert(QUILL_SEES_TALLY == (QUILL_LAYER >= 2), "tally is visible from tally up");
static_assert(QUILL_SEES_BULLETIN == (QUILL_LAYER >= 3), "bulletin is visible from bulletin up");
static_assert(QUILL_SEES_DRIVER == (QUILL_LAYER >= 4), "driver is visible from the driver only");
