class C : public B {
	#define M(a) \
