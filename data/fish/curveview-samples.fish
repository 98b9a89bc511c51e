# fish completion for curveview-samples: its options and the folder it fills.

# The folders the token begins.
function __curveview_samples_folders
    set -l token (commandline -ct)
    for f in $token*
        test -d $f; and printf '%s/\n' $f
    end
end

complete -c curveview-samples -f -a '(__curveview_samples_folders)'
complete -c curveview-samples -s h -l help -d 'Show the help and exit'
complete -c curveview-samples -l version -d 'Show the version and exit'
