void f(int n) {
    for (int i = 0; i < n; i++) { switch (i) { case 0: x(); break; default: ; } }
    do { n--; } while (n);
    s = "continued \
  literal";
    c = '}';
    // }
}
}
{
/* open comment
