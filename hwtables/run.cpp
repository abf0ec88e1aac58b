// Placeholder until the program is built.
namespace hwtables {
int run_placeholder() { return 0; }
}
