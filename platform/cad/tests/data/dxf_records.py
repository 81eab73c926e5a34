"""A DXF file as records for the drawing makers of this folder: each record a list of (code, value)
pairs from its 0 group on, read and written back in the file's own text encoding."""


def read(path, encoding):
    lines = open(path, encoding=encoding).read().split("\n")
    out = []
    for i in range(0, len(lines) - 1, 2):
        pair = (lines[i].strip(), lines[i + 1])
        if pair[0] == "0":
            out.append([pair])
        else:
            out[-1].append(pair)
    return out


def write(recs, path, encoding):
    with open(path, "w", encoding=encoding, newline="\n") as f:
        for rec in recs:
            for code, value in rec:
                f.write("%3s\n%s\n" % (code, value))
