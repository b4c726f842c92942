#include <stdio.h>
#define MAX(a, b) \
    ((a) > (b) ? (a) : (b))

struct point {
	int x, y;
};

enum colour { RED, GREEN };
int table[] = {1, 2, 3};
