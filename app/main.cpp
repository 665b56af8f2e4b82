#include "tcApplication.h"

// Passes the arguments to q9Main and returns its exit code.
int main(int argc, char **argv)
{
    return q9Main(argc, argv);
}
