namespace recordio {
int placeholder() { return 0; }
}
