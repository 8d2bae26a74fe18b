"""Powers of ten formed the way the module forms them."""


def p10(n):
    """10^n by square-and-multiply on 10.0 (the reciprocal for negative n)."""
    a = abs(n)
    r = 10.0 if a & 1 else 1.0
    x = 10.0
    while a > 1:
        x = x * x
        if a & 2:
            r = r * x
        a >>= 1
    return 1.0 / r if n < 0 else r
