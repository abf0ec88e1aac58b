// Placeholder until the program is built.
namespace hwcalc {
int run_placeholder() { return 0; }
}
