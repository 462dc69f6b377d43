// quelp-encode's run from start to end.
#pragma once

[[noreturn]] void run_quelp_encode(int argc, char** argv);
