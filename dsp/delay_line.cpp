// The shared delay-line helpers are all inline in the header: they run inside the sample loops.
#include "dsp/delay_line.h"
