/*
 * Seed input mixing class, function try block, lambda and split typedef.
 */
namespace n {
class A : public B {
public:
    A() : v{1, 2} {}
    void f() try { g(); } catch (...) { }
private:
    int v[2];
};
}

auto l = [] { return 1; };
typedef struct {
  int a;
}
Name;
