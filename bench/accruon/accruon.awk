# The conversion Accruon does, in awk: the baseline of bench/accruon/run.
# Lines end with CR LF, CR or LF; a line with a comma is cut at commas,
# any other at single blanks after runs of blanks are shortened; each row
# accrues the previous row's yield for one day; the series is moved so that
# its last price is 1; every row but the first is written as date,price.
BEGIN { RS = "\r\n|\r|\n"; n = 0 }
{
    line = $0
    if (index(line, ",")) {
        split(line, field, ",")
    } else {
        gsub(/  +/, " ", line)
        split(line, field, / /)
    }
    date[n] = field[1]
    yield[n] = field[2] + 0
    n++
}
END {
    price[0] = 1
    for (j = 1; j < n; j++) price[j] = (yield[j - 1] / 36000 + 1) * price[j - 1]
    shift = price[n - 1] - 1
    for (j = 1; j < n; j++) printf "%s,%.15g\r\n", date[j], price[j] - shift
}
