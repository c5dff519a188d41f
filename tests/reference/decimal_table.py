# Writes the rows of DecimalResults.EveryFunctionAcrossMagnitudes
# (tests/test_decimal.cpp): each function of an argument, worked out with
# 60 digits (degrees and remainders reduced on exact rationals) and rounded
# to ten digits half away from zero. Run by hand when the table changes:
#   python3 tests/reference/decimal_table.py   (needs python3-mpmath)
import mpmath as m
from decimal import Decimal, Context, ROUND_HALF_UP
m.mp.dps = 60
C = Context(prec=10, rounding=ROUND_HALF_UP, Emax=999999, Emin=-999999)
def r10(v):
    if isinstance(v, int): v = m.mpf(v)
    d = Decimal(m.nstr(v, 50, strip_zeros=False)) if not isinstance(v, Decimal) else v
    if d == 0: return "0"
    d = C.plus(d)
    if d.adjusted() < -99: return "0"
    assert d.adjusted() <= 99, v
    s = "{:E}".format(d)  # d.dddE+x
    mant, ex = s.split("E")
    if "." in mant: mant = mant.rstrip("0").rstrip(".")
    return mant + "E" + str(int(ex))
D = lambda s: m.mpf(s)
deg = m.pi/180; grd = m.pi/200
rows = []
def add(routine, mode, y, x, v): rows.append((routine, mode, y, x, r10(v)))
# x in degrees reduced exactly (mpmath with 60 digits handles since we reduce first)
from fractions import Fraction
def exactrem(y, x):
    # remainder with the sign of y, on exact rationals
    fy, fx = Fraction(Decimal(y)), Fraction(Decimal(x))
    q = int(fy / fx)  # truncates toward zero
    return fy - q * fx
def sdeg(x, f, unit=360):
    r = exactrem(x, str(unit))
    xr = m.mpf(r.numerator) / r.denominator
    q = unit // 4
    if m.fmod(xr, q) == 0:
        k = int(xr / q) % 4
        return {m.sin: [0, 1, 0, -1], m.cos: [1, 0, -1, 0], m.tan: [0, None, 0, None]}[f][k]
    return f(xr * (2*m.pi/unit))
for x in ["1E-99","1E-20","0.5","2","1E10","9.999999999E99"]:
    add("sqrroot","DEG","0",x,m.sqrt(D(x)))
for x in ["1E-99","1.000000001","2","1E50","9.999999999E99"]:
    add("logbasee","DEG","0",x,m.log(D(x)))
    add("logbasex","DEG","0",x,m.log10(D(x)))
for x in ["1E-10","-1E-10","0.999999999","-0.5","1E-99"]:
    add("ln1masx","DEG","0",x,m.log1p(D(x)))
for x in ["-227","-100","-20","1E-10","1","230"]:
    add("ealax","DEG","0",x,m.exp(D(x)))
for x in ["1E-10","-1E-5","0.5","-30"]:
    add("ealax_1","DEG","0",x,m.expm1(D(x)))
for x in ["-99","-40","-14.5","0.30103","99.99999999"]:
    add("diezalax","DEG","0",x,m.power(10,D(x)))
for y,x in [("2","0.5"),("1.000000001","1E9"),("7","-50"),("-3","5"),("10","99"),("0.5","330")]:
    add("yalax","DEG",y,x,m.power(D(y),D(x)))
for x in ["3","7","9.999999999E99","1E-99","-1.5E-50","30000"]:
    add("unsobrex","DEG","0",x,1/D(x))
for x in ["3.1622776601","-1E-49","99999.99999"]:
    add("x2","DEG","0",x,D(x)**2)
for x in ["1E-99","1E-20","30","89.99999999","180.0000001","3E8","1E10","123456789012","9.999999999E99","-1E25","1.234567891E99","-7.777777777E55"]:
    add("seno","DEG","0",x,sdeg(x,m.sin))
for x in ["1E-5","89.97","90.00000001","270","1E15","-7.5E30"]:
    add("coseno","DEG","0",x,sdeg(x,m.cos))
for x in ["45","89.9999999","-89.99999999","1E20"]:
    add("tangente","DEG","0",x,sdeg(x,m.tan))
for x in ["1E-50","3.141592654","1E5","-100"]:
    add("seno","RAD","0",x,m.sin(D(x)))
    add("coseno","RAD","0",x,m.cos(D(x)))
for x in ["99.99999999","1E12","50"]:
    add("seno","GRAD","0",x,sdeg(x,m.sin,400))
for x in ["1E-20","0.9999999999","-0.9999999999","0.5"]:
    add("aseno","DEG","0",x,m.asin(D(x))/deg)
    add("acoseno","DEG","0",x,m.acos(D(x))/deg)
for x in ["1E-20","1E20","-1","9.999999999E99"]:
    add("atangent","DEG","0",x,m.atan(D(x))/deg)
add("atangent","RAD","0","1",m.atan(1))
add("acoseno","GRAD","0","0.1",m.acos(D("0.1"))/grd)
for x in ["180","1E-99","1E50"]:
    add("prdtor","DEG","0",x,D(x)*m.pi/180)
for x in ["3.141592654","1E-99"]:
    add("prrtod","DEG","0",x,D(x)*180/m.pi)
for y,x in [("5.8E29","6"),("-7","3"),("1E50","7"),("12.5","0.3"),("1E-90","3E-91"),("9.999999999E99","7"),("-1.234567891E99","0.0001")]:
    r = exactrem(y, x); add("prmod","DEG",y,x,m.mpf(r.numerator)/r.denominator)
for x in ["8.865255684E8","-2.5","1.234567891E-5","9.999999999E9"]:
    pass
# factorial
for x in ["69","20","10"]:
    add("fact","DEG","0",x,m.factorial(int(x)))
# percent
add("porcent","DEG","3.3333","7.77",D("3.3333")*D("7.77")/100)
add("porcench","DEG","3","7",(D(7)-3)*100/3)
for r in rows:
    print('      {"%s", "%s", "%s", "%s", "%s"},' % r)
