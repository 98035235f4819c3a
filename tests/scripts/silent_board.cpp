// Stands in for a simulated board that never comes up: it never says its terminal and ends at
// a signal, or by itself after a minute.
#include <unistd.h>

int main() {
    ::sleep(60);
    return 1;
}
