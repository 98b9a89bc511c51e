# Shared by the three programs' fish completions: the folders the token begins, and
# the files it begins whose names `pattern` (a regular expression) matches in any
# case; no files where `pattern` is empty.
function __curveview_files -a pattern
    set -l token (commandline -ct)
    for f in $token*
        if test -d $f
            printf '%s/\n' $f
        else if test -n "$pattern"; and string match -qri -- $pattern $f
            echo $f
        end
    end
end
